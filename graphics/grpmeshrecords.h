#ifndef MOPRA_GRAPHICS_GRPMESHRECORDS_H
#define MOPRA_GRAPHICS_GRPMESHRECORDS_H

#include <cstddef>
#include <cstdint>

class GRPFACE;
class GRPMESH;

// A mesh's vertex records and indices written face by face, in the order
// the faces are listed, while each face is still at hand: the arrays are
// taken once for a bound on the faces (not cleared), their pages are had a
// stretch at a time just ahead of the writing, and each record is written
// once. What is not given to a mesh is freed with the writer.
class GRPMESHRECORDS
{
public:
  GRPMESHRECORDS() = default;
  GRPMESHRECORDS(const GRPMESHRECORDS&) = delete;
  GRPMESHRECORDS& operator=(const GRPMESHRECORDS&) = delete;
  ~GRPMESHRECORDS();

  // Room for up to this many faces; false (nothing taken) for none, too
  // many or no memory.
  bool Reserve(int64_t faces);
  // The face's three records after those written before; ignored without
  // room for them. A null face gives records of zeros.
  void Write(const GRPFACE* face);
  // Faces written so far.
  int64_t GetFaceCount() const { return written / 3; }
  // Hands the arrays over as GRPMESH::BuildVertexArrays leaves them; false
  // (the mesh untouched) when no face was written.
  bool Give(GRPMESH& mesh);

private:
  void Release();
  // Has the pages of the next stretch of both arrays.
  void Prefault();

  float* vertices = nullptr;
  int32_t* indices = nullptr;
  int64_t capacity = 0; // records
  int64_t written = 0;
  int64_t ready = 0; // records whose pages are had
};

#endif
