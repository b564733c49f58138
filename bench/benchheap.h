#ifndef MOPRA_BENCH_BENCHHEAP_H
#define MOPRA_BENCH_BENCHHEAP_H

// The heap of a program linked with benchheap.cpp.
namespace BENCHHEAP
{
// Gives the heap's free memory back to the system, so that the next piece
// of work starts from the same heap whatever ran before it.
void Settle();
} // namespace BENCHHEAP

#endif
