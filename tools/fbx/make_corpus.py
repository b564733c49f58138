#!/usr/bin/env python3
"""Writes the seed corpora of the two FBX readers' fuzz targets (fbx_file3d,
fbx_model): the test fixtures, their truncations and small broken files;
fbx_model gets a few more."""
import os
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
fixture = open(os.path.join(root, "tests/import/data/triangle.fbx"), "rb").read()
textured = open(os.path.join(root, "tests/import/data/textured.fbx"), "rb").read()
skinned = open(os.path.join(root, "tests/import/data/skinned-classic.fbx"), "rb").read()
out = os.path.join(root, "fuzz/corpus/fbx_file3d")
out_model = os.path.join(root, "fuzz/corpus/fbx_model")
os.makedirs(out, exist_ok=True)
os.makedirs(out_model, exist_ok=True)

HEADER = (b'; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tSceneInfo: "S", "UserData" {\n'
          b'\t\tProperties70:  {\n\t\t\tP: "Original|ApplicationName", "KString", "", "", "3ds Max"\n'
          b'\t\t}\n\t}\n}\n')


def scene(objects, links=b'\tC: "OO",1,0\n'):
    return HEADER + b"Objects:  {\n" + objects + b"}\nConnections:  {\n" + links + b"}\n"


def geometry(vertices, indices, count=b"9"):
    return (b'\tGeometry: 1, "Geometry::T", "Mesh" {\n\t\tVertices: *' + count + b" {\n\t\t\ta: " + vertices +
            b"\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: " + indices + b"\n\t\t}\n\t}\n")


def obj(key, id, name, kind, properties=b"", body=b""):
    text = b"\t%s: %d, \"%s\", \"%s\" {\n" % (key, id, name, kind)
    if properties:
        text += b"\t\tProperties70:  {\n" + properties + b"\t\t}\n"
    return text + body + b"\t}\n"


def p(name, value):
    return b"\t\t\tP: \"%s\", \"T\", \"\", \"A\",%s\n" % (name, value)


def arr(key, values):
    return b"\t\t%s: *%d {\n\t\t\ta: %s\n\t\t}\n" % (key, values.count(b",") + 1, values)


def oo(a, b):
    return b"\tC: \"OO\",%d,%d\n" % (a, b)


def op(a, b, name):
    return b"\tC: \"OP\",%d,%d, \"%s\"\n" % (a, b, name)


TRIANGLE = arr(b"Vertices", b"0,0,0,1,0,0,0,1,0") + arr(b"PolygonVertexIndex", b"0,1,-3")
KEYS = arr(b"KeyTime", b"0,46186158000") + arr(b"KeyValueFloat", b"0,1") + arr(b"KeyAttrFlags", b"264")
MATRIX = b"1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1"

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
    "textured": textured,
    "skinned": skinned,
    "skinned-truncated": skinned[: len(skinned) * 2 // 3],
    "lights-cameras": scene(
        obj(b"Model", 1, b"Model::L", b"Light") + obj(b"Model", 2, b"Model::C", b"Camera") +
        obj(b"Model", 3, b"Model::N", b"Null") +
        obj(b"NodeAttribute", 11, b"NodeAttribute::", b"Light", p(b"LightType", b"1") + p(b"Intensity", b"50")) +
        obj(b"NodeAttribute", 12, b"NodeAttribute::", b"Camera", p(b"LookAt", b"0,0,-7")) +
        obj(b"NodeAttribute", 13, b"NodeAttribute::", b"Light", p(b"LightType", b"2")),
        oo(1, 0) + oo(2, 0) + oo(3, 0) + oo(11, 1) + oo(12, 2) + oo(13, 1) + op(3, 1, b"LookAtProperty") +
        op(3, 2, b"LookAtProperty")),
    "blend-shapes": scene(
        obj(b"Model", 10, b"Model::A", b"Mesh") + obj(b"Geometry", 40, b"Geometry::T", b"Mesh", b"", TRIANGLE) +
        obj(b"Geometry", 41, b"Geometry::U", b"Mesh", b"", TRIANGLE) +
        obj(b"Deformer", 50, b"Deformer::A", b"BlendShape") + obj(b"Deformer", 55, b"Deformer::B", b"BlendShape") +
        obj(b"Deformer", 51, b"SubDeformer::S", b"BlendShapeChannel") +
        obj(b"Geometry", 52, b"Geometry::S", b"Shape", b"", arr(b"Indexes", b"1,99") + arr(b"Vertices", b"0,0,1")),
        oo(10, 0) + oo(40, 10) + oo(41, 10) + oo(50, 40) + oo(55, 41) + oo(51, 50) + oo(51, 55) + oo(52, 51)),
    "animation": scene(
        obj(b"Model", 10, b"Model::M", b"Null") + obj(b"Video", 18, b"Video::V", b"Clip") +
        obj(b"AnimationStack", 1, b"AnimStack::A", b"", p(b"LocalStop", b"46186158000")) +
        obj(b"AnimationLayer", 3, b"AnimLayer::A", b"") +
        obj(b"AnimationCurveNode", 5, b"AnimCurveNode::T", b"") +
        obj(b"AnimationCurveNode", 13, b"AnimCurveNode::Visibility", b"", p(b"d|Visibility", b"1")) +
        obj(b"AnimationCurve", 6, b"AnimCurve::", b"", b"", KEYS) +
        obj(b"AnimationCurve", 7, b"AnimCurve::", b"", b"", KEYS),
        oo(10, 0) + oo(3, 1) + oo(5, 3) + oo(13, 3) + op(5, 10, b"Lcl Translation") + op(6, 5, b"d|X") +
        op(7, 13, b"d|Visibility") + op(13, 18, b"Visibility") + op(6, 13, b"d|Q")),
    "skin-pose": scene(
        obj(b"Model", 10, b"Model::B", b"Mesh") + obj(b"Geometry", 40, b"Geometry::T", b"Mesh", b"", TRIANGLE) +
        obj(b"Deformer", 50, b"Deformer::S", b"Skin") +
        obj(b"Deformer", 60, b"SubDeformer::C", b"Cluster", b"",
            arr(b"Indexes", b"0,1,2,-5") + arr(b"Weights", b"0.5,0") + arr(b"Transform", b"1,0") +
            arr(b"TransformLink", MATRIX)) +
        obj(b"Model", 70, b"Model::H", b"LimbNode") +
        obj(b"Pose", 80, b"Pose::P", b"BindPose", b"",
            b"\t\tNbPoseNodes: 4000000000\n\t\tPoseNode:  {\n\t\t\tNode: 70\n" + arr(b"Matrix", MATRIX) +
            b"\t\t}\n"),
        oo(10, 0) + oo(40, 10) + oo(50, 40) + oo(60, 50) + oo(70, 60) + oo(70, 70) + oo(60, 60)),
}
UV = (b'\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: "ByPolygonVertex"\n'
      b'\t\t\tReferenceInformationType: "IndexToDirect"\n' + arr(b"UV", b"0,0,1,1") +
      arr(b"UVIndex", b"1,1,1,1,1,1,1,1,9,-4") + b"\t\t}\n")
model_seeds = {
    "uvindex-longer-than-corners": scene(
        obj(b"Model", 1, b"Model::A", b"Mesh") + obj(b"Geometry", 2, b"Geometry::T", b"Mesh", b"", TRIANGLE + UV),
        oo(1, 0) + oo(2, 1)),
    "quad-fan": scene(
        obj(b"Model", 1, b"Model::A", b"Mesh") +
        obj(b"Geometry", 2, b"Geometry::Q", b"Mesh", b"",
            arr(b"Vertices", b"0,0,0,1,0,0,1,1,0,0,1,0") + arr(b"PolygonVertexIndex", b"0,1,2,-4,0,1") + UV),
        oo(1, 0) + oo(2, 1)),
    "line": scene(
        obj(b"Model", 1, b"Model::L", b"Line", p(b"Lcl Scaling", b"2,2,2")) +
        obj(b"Geometry", 2, b"Geometry::L", b"Line", b"",
            arr(b"Points", b"0,0,0,1,0,0,2,0,0") + arr(b"PointsIndex", b"0,1,-3,7,-99")),
        oo(1, 0) + oo(2, 1)),
    "fbx6-version": b"FBXHeaderExtension:  {\n\tFBXVersion: 6100\n}\n" + scene(b""),
    "sections-reordered": b"; c\n" + scene(b"", b"") + b"GlobalSettings:  {\n\tProperties70:  {\n" +
                          p(b"UnitScaleFactor", b"0") + b"\t}\n}\nTakes:  {\n}\n",
    "no-final-line-feed": fixture.rstrip(b"\n"),
    "short-bodies": scene(
        obj(b"Model", 1, b"Model::A", b"Mesh") +
        obj(b"Geometry", 2, b"Geometry::T", b"Mesh", b"",
            b"\t\tVertices: *900 {\n\t\t\ta: 1,2\n\t\t}\n\t\tPolygonVertexIndex: *50 {\n\t\t\ta: 0,-1\n\t\t}\n"),
        oo(1, 0) + oo(2, 1)),
}
for folder, table in ((out, seeds), (out_model, dict(seeds, **model_seeds))):
    for name, data in table.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
sys.exit(0)
