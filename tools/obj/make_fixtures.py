#!/usr/bin/env python3
"""Writes the OBJ/MTL test fixtures under tests/import/data and the seed
corpus of the obj fuzz target under fuzz/corpus/obj.

A corpus input is an OBJ text, a zero byte, then the MTL text it may use.

Run from the repository root: python3 tools/obj/make_fixtures.py
"""
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DATA = os.path.join(ROOT, "tests", "import", "data")
CORPUS = os.path.join(ROOT, "fuzz", "corpus", "obj")

TRIANGLE = (
    "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 0 1\n"
    "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
)

# Two objects; the second one's faces name positions 4.. of the whole file
# and, in its last face, the first position of the file.
TWO_OBJECTS = (
    "mtllib two.mtl\n"
    "# object First\n"
    + TRIANGLE +
    "g FirstGroup\n"
    "usemtl Red\n"
    "f 1/1/1 2/2/2 3/3/3\n"
    "# object Second\n"
    "v 5 5 5\nv 6 5 5\nv 5 6 5\n"
    "vt 0.5 0.5\nvt 1 0.5\nvt 0.5 1\n"
    "vn 1 0 0\nvn 1 0 0\nvn 1 0 0\n"
    "usemtl Blue\n"
    "f 4/4/4 5/5/5 6/6/6\n"
    "f 1/1/1 -1/-1/-1 -2/-2/-2\n"
)

# Colours, dissolve, lit flag; the picture is written by the test.
TWO_MTL = (
    "# two materials\n"
    "newmtl Red\n"
    "\tKd 1 0 0\n"
    "\tKa 0.1 0 0\n"
    "\tKs 0.5 0.5 0.5\n"
    "\tKe 0 0 0.25\n"
    "\td 0.5\n"
    "\tillum 2\n"
    "\tNs 10\n"
    "\tmap_Kd textures\\red.png\n"
    "newmtl Blue\n"
    "Kd 0 0 1\n"
    "d 1\n"
    "illum 0\n"
    "map_Kd missing.png\n"
)

NEGATIVE = "# object Back\n" + TRIANGLE + "f -1/-1/-1 -2/-2/-2 -3/-3/-3\n"

# As other exporters write them: "o" lines, no normals or texture
# coordinates, polygons. Three panels facing +z: a red square (v//n), a
# green square (v) in the same object after a change of material, and a
# blue hexagon (v/t) in an object of its own.
PANELS = (
    "mtllib panels.mtl\n"
    "o Squares\n"
    "v -4 -1 0\nv -2 -1 0\nv -2 1 0\nv -4 1 0\n"
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
    "vn 0 0 1\n"
    "usemtl Red\n"
    "f 1//1 2//1 3//1 4//1\n"
    "usemtl Green\n"
    "s off\n"
    "f 5 6 7 8\n"
    "o Hexagon\n"
    "v 4.2 0 0\nv 3.6 1.04 0\nv 2.4 1.04 0\nv 1.8 0 0\nv 2.4 -1.04 0\nv 3.6 -1.04 0\n"
    "vt 0 0\n"
    "usemtl Blue\n"
    "f -6/1 -5/1 -4/1 -3/1 -2/1 -1/1\n"
)

# Concave polygons facing +z, each from a corner whose fan would fill its
# notches: a red U and a blue five-pointed star (outer radius 2, inner
# 0.8) from an outer point. Colours from panels.mtl.
def concave():
    u = [(-4.5, -1.5), (-1.5, -1.5), (-1.5, 1.5), (-2.5, 1.5), (-2.5, -0.5), (-3.5, -0.5), (-3.5, 1.5), (-4.5, 1.5)]
    star = [(2.5 + (2.0 if k % 2 == 0 else 0.8) * math.cos(math.pi * k / 5),
             (2.0 if k % 2 == 0 else 0.8) * math.sin(math.pi * k / 5)) for k in range(10)]
    text = "mtllib panels.mtl\no U\n"
    text += "".join("v %.6f %.6f 0\n" % p for p in u)
    text += "usemtl Red\nf " + " ".join(str(i + 1) for i in range(len(u))) + "\n"
    text += "o Star\n" + "".join("v %.6f %.6f 0\n" % p for p in star)
    text += "usemtl Blue\nf " + " ".join(str(-len(star) + i) for i in range(len(star))) + "\n"
    return text


PANELS_MTL = (
    "newmtl Red\nKd 1 0 0\n"
    "newmtl Green\nKd 0 1 0\n"
    "newmtl Blue\nKd 0 0 1\n"
)


# Two files whose libraries both name their material "Material", as most
# exporters do: the left square red, the right one blue.
def pair(side, x, colour):
    obj = ("mtllib pair-%s.mtl\no %s\nv %d -1 0\nv %d -1 0\nv %d 1 0\nv %d 1 0\n"
           "usemtl Material\nf 1 2 3 4\n" % (side, side.capitalize(), x, x + 2, x + 2, x))
    return obj, "newmtl Material\nKd %s\n" % colour


PAIR_LEFT, PAIR_LEFT_MTL = pair("left", -3, "1 0 0")
PAIR_RIGHT, PAIR_RIGHT_MTL = pair("right", 1, "0 0 1")


# As one common exporter writes a file: a comment "# object NAME to come
# ..." ahead of each object, its group, and a "usemtl" only where the
# material changes, so that the second and fourth objects name none and
# keep the one in force. The same scene again with "o" lines instead of
# those comments, for the reader's other form.
def exporter(objects_by_comment):
    header = ("# Wavefront OBJ exporter comment header\n"
              "# File Created: 13.12.2026 10:00:00\n\n"
              "mtllib exporter.mtl\n\n")
    parts = [("Base", 0, "Stone"), ("Column", 2, None), ("Roof", 4, "Tile"), ("Chimney", 6, None)]
    text = header
    for n, (name, x, material) in enumerate(parts):
        if objects_by_comment:
            text += "#\n# object %s to come ...\n#\n\n" % name
        else:
            text += "o %s\n" % name
        text += "v %d 0 0\nv %d 0 0\nv %d 1 0\nv %d 1 0\nv %d 2 1\n# 5 vertices\n\n" % (x, x + 1, x + 1, x, x)
        text += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n# 4 texture coords\n\n"
        text += "g %s\n" % name
        if material:
            text += "usemtl %s\n" % material
        b = 5 * n
        text += "s 2\nf %d/%d %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n# 2 polygons\n\n" % (
            b + 1, 4 * n + 1, b + 2, 4 * n + 2, b + 3, 4 * n + 3, b + 4, 4 * n + 4,
            b + 4, 4 * n + 4, b + 3, 4 * n + 3, b + 5, 4 * n + 1)
    return text


EXPORTER_MTL = "newmtl Stone\nKd 0.5 0.5 0.5\nnewmtl Tile\nKd 0.8 0.2 0.1\n"

FIXTURES = {
    "two.obj": TWO_OBJECTS,
    "two.mtl": TWO_MTL,
    "negative.obj": NEGATIVE,
    "crlf.obj": NEGATIVE.replace("\n", "\r\n"),
    "panels.obj": PANELS,
    "panels.mtl": PANELS_MTL,
    "pair-left.obj": PAIR_LEFT,
    "pair-left.mtl": PAIR_LEFT_MTL,
    "pair-right.obj": PAIR_RIGHT,
    "pair-right.mtl": PAIR_RIGHT_MTL,
    "exporter-comment.obj": exporter(True),
    "exporter-o.obj": exporter(False),
    "exporter.mtl": EXPORTER_MTL,
    "concave.obj": concave(),
}

LONG = "x" * 100000
BROKEN = {
    "faces-before-object": ("f 1/1/1 2/2/2 3/3/3\ng early\nusemtl Red\n" + NEGATIVE, ""),
    "index-zero-and-past-end": ("# object A\n" + TRIANGLE + "f 0/1/1 2/2/2 3/3/3\nf 1/1/1 2/2/2 99/1/1\n"
                                "f 1/1/1 2/2/2 -4/1/1\n", ""),
    "other-face-forms": ("# object A\n" + TRIANGLE + "f 1 2 3\nf 1//1 2//2 3//3\nf 1/1 2/2 3/3\n"
                         "f 1/1/1 2/2/2 3/3/3 1/1/1\nf 1/1/1 2/2/2\n", ""),
    "long-words": ("# object " + LONG + "\n" + TRIANGLE + "g " + LONG + "\nusemtl " + LONG + "\n"
                   "f 1/1/1 2/2/2 3/3/3\n", "newmtl " + LONG + "\nmap_Kd " + LONG + ".png\nKd 1 1 1\n"),
    "no-final-line-feed": ("# object A\n" + TRIANGLE + "f 1/1/1 2/2/2 3/3/3", "newmtl A\nKd 1 0"),
    "short-points": ("# object A\nv\nv 1\nvt\nvn 0 0\nf 1/1/1 2/1/1 1/1/1\n", "newmtl A\nKd\nd\nillum\n"),
    "garbage-numbers": ("# object A\nv a b c\nv 1e999 -1e999 nan\nvt +1 +2\nvn inf 0 0\n"
                        "f 1/1/1 2/1/1 +1/1/1\nf 1/1/1 2/1/1 1x/1/1\n", "Kd 1 1 1\nnewmtl\nKd 1 1 1\n"),
    "huge-indices": ("# object A\n" + TRIANGLE + "f 2147483647/1/1 -2147483648/1/1 1/1/1\n"
                     "f 99999999999/1/1 1/1/1 2/2/2\n", ""),
    "corner-forms-broken": ("o A\n" + TRIANGLE + "f 1/1/ 2/2/ 3/3/\nf 1// 2// 3//\nf 1/ 2/ 3/\nf 1 2\nf\n"
                            "f 1/0/1 2/2/2 3/3/3\nf 1//0 2//2 3//3\nf 1/1/1 2/2 3//3 1\n", ""),
    "faces-without-object": ("mtllib x.mtl\nusemtl A\n" + TRIANGLE + "f 1 2 3\ng G\nusemtl B\nf 1/1 2/2 3/3\n"
                             "usemtl B\nf -1//-1 -2//-2 -3//-3\no\nf 1 2 3 1 2 3\n",
                             "newmtl A\nKd 1 0 0\nnewmtl B\nKd 0 1 0\n"),
    "comment-object-forms": ("#object A\n# objects: 2\n" + TRIANGLE + "f 1/1/1 2/2/2 3/3/3\n# object\n", ""),
}


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))


def main():
    os.makedirs(DATA, exist_ok=True)
    os.makedirs(CORPUS, exist_ok=True)
    for name, text in FIXTURES.items():
        write(os.path.join(DATA, name), text)
    write(os.path.join(CORPUS, "two"), TWO_OBJECTS + "\0" + TWO_MTL)
    write(os.path.join(CORPUS, "negative"), NEGATIVE + "\0")
    write(os.path.join(CORPUS, "crlf"), NEGATIVE.replace("\n", "\r\n") + "\0" + TWO_MTL.replace("\n", "\r\n"))
    write(os.path.join(CORPUS, "panels"), PANELS + "\0" + PANELS_MTL)
    write(os.path.join(CORPUS, "pair"), PAIR_LEFT + "\0" + PAIR_LEFT_MTL)
    write(os.path.join(CORPUS, "exporter-comment"), exporter(True) + "\0" + EXPORTER_MTL)
    write(os.path.join(CORPUS, "concave"), concave() + "\0" + PANELS_MTL)
    for name, (obj, mtl) in BROKEN.items():
        write(os.path.join(CORPUS, name), obj + "\0" + mtl)


if __name__ == "__main__":
    main()
