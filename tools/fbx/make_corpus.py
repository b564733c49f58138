#!/usr/bin/env python3
"""Writes the seed corpus of the FBX text reader's fuzz target: the test
fixture, its truncations and small broken files."""
import os
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
fixture = open(os.path.join(root, "tests/import/data/triangle.fbx"), "rb").read()
out = os.path.join(root, "fuzz/corpus/fbx_file3d")
os.makedirs(out, exist_ok=True)

HEADER = (b'; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tSceneInfo: "S", "UserData" {\n'
          b'\t\tProperties70:  {\n\t\t\tP: "Original|ApplicationName", "KString", "", "", "3ds Max"\n'
          b'\t\t}\n\t}\n}\n')


def scene(objects, links=b'\tC: "OO",1,0\n'):
    return HEADER + b"Objects:  {\n" + objects + b"}\nConnections:  {\n" + links + b"}\n"


def geometry(vertices, indices, count=b"9"):
    return (b'\tGeometry: 1, "Geometry::T", "Mesh" {\n\t\tVertices: *' + count + b" {\n\t\t\ta: " + vertices +
            b"\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: " + indices + b"\n\t\t}\n\t}\n")


seeds = {
    "triangle": fixture,
    "triangle-crlf": fixture.replace(b"\n", b"\r\n"),
    "truncated-third": fixture[: len(fixture) // 3],
    "truncated-in-array": fixture[: fixture.index(b"a: 0,0,0") + 12],
    "unbalanced-open": scene(b"\tModel: 1, \"Model::A\", \"Null\" {\n\t\tModel: 2, \"B\", \"Null\" {\n"),
    "unbalanced-close": scene(b"}\n}\n}\n" + geometry(b"0,0,0,1,0,0,0,1,0", b"0,1,-3")),
    "negative-count": scene(geometry(b"0,0,0,1,0,0,0,1,0", b"0,1,-3", b"-7")),
    "huge-count": scene(geometry(b"0,0,0,1,0,0,0,1,0", b"0,1,-3", b"4000000000")),
    "short-indices": scene(geometry(b"0,0,0,1,0,0,0,1,0", b"0,1")),
    "index-past-points": scene(geometry(b"0,0,0,1,0,0,0,1,0", b"0,1,-99")),
    "quad": scene(geometry(b"0,0,0,1,0,0,0,1,0", b"0,1,2,-1")),
    "short-matrix": scene(b'\tPose: 5, "Pose::B", "BindPose" {\n\t\tNbPoseNodes: 4000000000\n'
                          b'\t\tPoseNode:  {\n\t\t\tNode: 1\n\t\t\tMatrix: *16 {\n\t\t\t\ta: 1,0,0\n'
                          b'\t\t\t}\n\t\t}\n\t}\n'),
    "cycle": scene(b'\tModel: 1, "Model::A", "Null" {\n\t}\n\tModel: 2, "Model::B", "Null" {\n\t}\n',
                   b'\tC: "OO",1,2\n\tC: "OO",2,1\n\tC: "OO",1,1\n'),
    "deep": HEADER + b"A: {\n" * 300,
    "fbx6": b'; FBX 6.1.0 project file\nObjects:  {\n\tModel: "Model::A", "Mesh" {\n\t\tProperties60:  {\n'
            b'\t\t\tProperty: "Lcl Translation", "Lcl Translation", "A+",0,0,0\n\t\t}\n\t}\n}\n',
    "binary": b"Kaydara FBX Binary  \x00\x1a\x00\xe8\x1c\x00\x00",
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
sys.exit(0)
