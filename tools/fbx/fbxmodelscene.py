#!/usr/bin/env python3
"""FBX text files for the classic model reader (GRPMODELFBX), made with
fbxtext.py: a textured, skinned and animated strip whose picture is
embedded in the file.

    python3 tools/fbx/fbxmodelscene.py FOLDER
    python3 tools/fbx/fbxmodelscene.py --corpus FOLDER

writes to FOLDER:
- "skinned-textured.fbx": two bones "Hips" and "Arm" (at y = 1), a strip
  of four triangles from y = 0 to y = 2 whose upper half follows "Arm",
  "Arm" turning 90 degrees about z in one second (linear keys); the
  material "Material::Stripes" shows an embedded 4 x 8 picture, red below
  and blue above (texture v = y / 2), its "Content" on one line; the
  material has no specular highlight;
- "skinned-textured-split.fbx": the same with the "Content" split over
  continuation lines, as exporters write long pictures, in CR LF.

With --corpus it writes fuzz seeds of materials, deformers and animation
instead: the two files above, and broken ones (pictures that cannot be
had, short matrices, curves met before their stack, objects linked to two
owners).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbxtext  # noqa: E402

RED, BLUE = (255, 0, 0), (0, 0, 255)


def skinned_textured_scene():
    scene = fbxtext.Scene()
    hips = scene.add_bone("Hips")
    arm = scene.add_bone("Arm", translation=(0, 1, 0), parent=hips)
    points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (1, 2, 0), (0, 2, 0)]
    triangles = [(0, 1, 2), (0, 2, 3), (3, 2, 4), (3, 4, 5)]
    corners = [c for t in triangles for c in t]
    uvs = [(points[c][0], points[c][1] / 2.0) for c in corners]
    body = scene.add_mesh("Body", points, triangles, normals=[(0, 0, 1)] * len(corners), uvs=uvs)
    scene.add_skin(body, {hips: [(0, 1.0), (1, 1.0), (2, 1.0), (3, 1.0)], arm: [(4, 1.0), (5, 1.0)]})
    scene.add_material(body, "Stripes", "stripes.png", content=fbxtext.png([[BLUE] * 4] * 4 + [[RED] * 4] * 4))
    take = scene.add_animation("Bend")
    take.add_curves(arm, "Lcl Rotation", {"Z": [(0.0, 0.0), (1.0, 90.0)]})
    return scene


def with_video_path(text):
    """The videos carry the absolute "Filename:" exporters write."""
    return text.replace("\t\tType: \"Clip\"\n\t\tRelativeFilename: \"stripes.png\"\n",
                        "\t\tType: \"Clip\"\n\t\tFilename: \"C:\\models\\stripes.png\"\n"
                        "\t\tRelativeFilename: \"stripes.png\"\n")


def with_material_properties(text):
    """The material carries the specular terms exporters write (no
    highlight), so that the lit picture shows the texture's colours."""
    line = "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",1,1,1\n"
    return text.replace(line, line + "\t\t\tP: \"SpecularColor\", \"Color\", \"\", \"A\",0,0,0\n"
                        "\t\t\tP: \"ShininessExponent\", \"Number\", \"\", \"A\",20\n"
                        "\t\t\tP: \"Shininess\", \"Number\", \"\", \"A\",20\n", 1)


def split_content(text, width=16):
    """Every "Content" cut into continuation lines of width characters (a
    multiple of 4, so that each piece is whole Base64)."""
    out = []
    for line in text.split("\n"):
        key = "Content: , \""
        at = line.find(key)
        if at < 0:
            out.append(line)
            continue
        data = line[at + len(key):-1]
        pieces = [data[k:k + width] for k in range(0, len(data), width)]
        out.append(line[:at + len(key)] + pieces[0] + "\"")
        out += [line[:at] + ",\"" + piece + "\"" for piece in pieces[1:]]
    return "\n".join(out)


#--- fuzz seeds

HEADER = ("; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n"
          "GlobalSettings:  {\n\tProperties70:  {\n\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n"
          "\t}\n}\nDocuments:  {\n}\nReferences:  {\n}\nDefinitions:  {\n}\n")
TRIANGLE = ("\tGeometry: 200, \"Geometry::Tri\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n"
            "\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
            "\tModel: 100, \"Model::Tri\", \"Mesh\" {\n\t}\n\tModel: 300, \"Model::Bone\", \"LimbNode\" {\n\t}\n")
TRIANGLE_LINKS = "\tC: \"OO\",100,0\n\tC: \"OO\",200,100\n\tC: \"OO\",300,0\n"
STACK = ("\tAnimationStack: 800, \"AnimStack::Take\", \"\" {\n\t\tProperties70:  {\n"
         "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",46186158000\n\t\t}\n\t}\n"
         "\tAnimationLayer: 801, \"AnimLayer::Base\", \"\" {\n\t}\n"
         "\tAnimationCurveNode: 802, \"AnimCurveNode::T\", \"\" {\n\t\tProperties70:  {\n"
         "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",1\n\t\t}\n\t}\n"
         "\tAnimationCurve: 803, \"AnimCurve::\", \"\" {\n\t\tKeyTime: *2 {\n\t\t\ta: 0,46186158000\n\t\t}\n"
         "\t\tKeyValueFloat: *3 {\n\t\t\ta: 0,1\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: 8\n\t\t}\n"
         "\t\tKeyAttrDataFloat: *2 {\n\t\t\ta: 0\n\t\t}\n\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 9\n\t\t}\n\t}\n")


def seed(objects, links):
    return HEADER + "Objects:  {\n" + TRIANGLE + objects + "}\nConnections:  {\n" + TRIANGLE_LINKS + links + "}\n"


def c(kind, child, parent, prop=None):
    return "\tC: \"%s\",%d,%d%s\n" % (kind, child, parent, ", \"%s\"" % prop if prop else "")


def material_seeds():
    material = "\tMaterial: 500, \"Material::M\", \"\" {\n\t\tShadingModel: \"phong\"\n\t}\n"
    texture = "\tTexture: 600, \"Texture::T\", \"\" {\n\t\tRelativeFilename: \"%s\"\n\t}\n"
    video = "\tVideo: 700, \"Video::V\", \"Clip\" {\n\t\tFilename: \"%s\"\n%s\t}\n"
    links = c("OO", 500, 100) + c("OO", 700, 600) + c("OP", 600, 500, "DiffuseColor")
    cube = "".join("\t\t\tP: \"3dsMax|parameters|bitmapName|bitmapName[%d]\", \"KString\", \"\", \"\", \"C:\\x%d.png\"\n"
                   % (k, k) for k in (0, 2, 5))
    return {
        "video-missing-picture": seed(material + texture % "gone.png" + video % ("C:\\gone.png", ""), links),
        "video-bad-base64": seed(material + texture % "bad.png" + video % ("bad.png", "\t\tContent: , \"!!notbase64\"\n\t\t,\"x\"\n"),
                                 links),
        "video-empty-content": seed(material + texture % "e.png" + video % ("e.png", "\t\tContent: , \"\"\n"), links),
        "video-on-a-material": seed(material + texture % "m.png" + video % ("m.png", ""),
                                    c("OO", 500, 100) + c("OO", 700, 500) + c("OP", 500, 500, "DiffuseColor")),
        "cube-texture-three-faces": seed(material + "\tTexture: 600, \"Texture::Sky\", \"\" {\n\t\tProperties70:  {\n"
                                         "\t\t\tP: \"3dsMax|parameters|bitmapName\", \"KString\", \"\", \"\", \"s\"\n" +
                                         cube + "\t\t}\n\t}\n", c("OO", 500, 100) + c("OP", 600, 500, "ReflectionColor")),
    }


def deformer_seeds():
    skin = "\tDeformer: 400, \"Deformer::Skin\", \"Skin\" {\n\t}\n"
    cluster = ("\tDeformer: 401, \"SubDeformer::C\", \"Cluster\" {\n\t\tIndexes: *3 {\n\t\t\ta: 0,7,-2\n\t\t}\n"
               "\t\tWeights: *2 {\n\t\t\ta: 1,0\n\t\t}\n\t\tTransform: *5 {\n\t\t\ta: 1,0,0,0,0\n\t\t}\n"
               "\t\tTransformLink: *16 {\n\t\t\ta: 1,0\n\t\t}\n\t}\n")
    pose = ("\tPose: 900, \"Pose::P\", \"BindPose\" {\n\t\tNbPoseNodes: 4000000000\n\t\tPoseNode:  {\n\t\t\tNode: 300\n"
            "\t\t\tMatrix: *16 {\n\t\t\t\ta: 1,0,0\n\t\t\t}\n\t\t}\n\t\tPoseNode:  {\n\t\t\tNode: 300\n\t\t}\n"
            "\t\tPoseNode:  {\n\t\t\tMatrix: *16 {\n\t\t\t\ta: 1\n\t\t\t}\n\t\t}\n\t}\n")
    second = ("\tGeometry: 201, \"Geometry::Other\", \"Mesh\" {\n\t\tVertices: *3 {\n\t\t\ta: 0,0,0\n\t\t}\n\t}\n"
              "\tModel: 101, \"Model::Other\", \"Mesh\" {\n\t}\n\tDeformer: 402, \"Deformer::Skin2\", \"Skin\" {\n\t}\n")
    blend = ("\tDeformer: 410, \"Deformer::B\", \"BlendShape\" {\n\t}\n\tDeformer: 411, \"Deformer::B2\", \"BlendShape\" {\n\t}\n"
             "\tDeformer: 412, \"SubDeformer::Ch\", \"BlendShapeChannel\" {\n\t}\n"
             "\tGeometry: 210, \"Geometry::S\", \"Shape\" {\n\t\tIndexes: *2 {\n\t\t\ta: 5\n\t\t}\n"
             "\t\tVertices: *6 {\n\t\t\ta: 0,1\n\t\t}\n\t}\n")
    return {
        "cluster-short-matrices": seed(skin + cluster + pose, c("OO", 400, 200) + c("OO", 401, 400) + c("OO", 300, 401)),
        "two-owners": seed(skin + cluster + second + blend,
                           c("OO", 101, 0) + c("OO", 201, 101) + c("OO", 400, 200) + c("OO", 400, 201) +
                           c("OO", 402, 201) + c("OO", 401, 400) + c("OO", 401, 402) + c("OO", 401, 200) +
                           c("OO", 410, 200) + c("OO", 411, 201) + c("OO", 412, 410) + c("OO", 412, 411) +
                           c("OO", 210, 412) + c("OO", 210, 412) + c("OO", 300, 401) + c("OO", 300, 401)),
        "unlinked-deformers": seed(skin + cluster + blend + pose, c("OO", 412, 410) + c("OO", 210, 412) +
                                   c("OO", 401, 200) + c("OO", 410, 999)),
    }


def animation_seeds():
    usual = c("OO", 801, 800) + c("OO", 802, 801) + c("OP", 802, 100, "Lcl Translation") + c("OP", 803, 802, "d|X")
    return {
        "curves-before-stack": seed(STACK, c("OO", 802, 801) + c("OO", 801, 800) + c("OP", 803, 802, "d|X") +
                                    c("OP", 802, 100, "Lcl Translation")),
        "curve-twice": seed(STACK, usual + c("OO", 801, 800) + c("OO", 802, 801) + c("OP", 803, 802, "d|Y") +
                            c("OP", 803, 802, "d|W")),
        "curve-node-targets": seed(STACK + "\tMaterial: 500, \"Material::M\", \"\" {\n\t}\n",
                                   usual + c("OP", 802, 500, "DiffuseColor") + c("OP", 802, 999, "Visibility") +
                                   c("OP", 802, 200, "Lcl Rotation") + c("OP", 803, 999, "d|X")),
        "layer-without-stack": seed(STACK.replace("AnimationStack:", "AnimationStacks:"), usual),
    }


def corpus(folder):
    text = with_material_properties(with_video_path(skinned_textured_scene().write()))
    seeds = {"skinned-textured": text, "skinned-textured-split": split_content(text).replace("\n", "\r\n")}
    for part in (material_seeds(), deformer_seeds(), animation_seeds()):
        seeds.update(part)
    for name, body in seeds.items():
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write(body)


if __name__ == "__main__" and sys.argv[1] == "--corpus":
    corpus(sys.argv[2])
elif __name__ == "__main__":
    text = with_material_properties(with_video_path(skinned_textured_scene().write()))
    files = {"skinned-textured.fbx": text, "skinned-textured-split.fbx": split_content(text).replace("\n", "\r\n")}
    for name, body in files.items():
        with open(os.path.join(sys.argv[1], name), "w", newline="") as f:
            f.write(body)
