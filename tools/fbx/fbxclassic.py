#!/usr/bin/env python3
"""FBX text files for the classic reader (GRPFILE3DFBX), made with
fbxtext.py: its header names the exporter, and a mesh can carry a material
with a diffuse texture.

    python3 tools/fbx/fbxclassic.py FOLDER

writes "textured.fbx" (one triangle with texture coordinates, material
"Material::Checker" with the diffuse texture "checker.png") and
"skinned-classic.fbx" (the skinned test model of fbxtext.py in triangles) to
FOLDER.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbxtext  # noqa: E402

SCENE_INFO = ("\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n\t\tProperties70:  {\n"
              "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"%s\"\n\t\t}\n\t}\n")


def classic(text, application="mopra fbxtext"):
    """The text with the exporter's name in its header."""
    return text.replace("\tFBXVersion: 7400\n", "\tFBXVersion: 7400\n" + SCENE_INFO % application, 1)


def with_texture(text, scene, mesh, material, texture_file, color=(1, 1, 1)):
    """The text with a material on the mesh's model and a diffuse texture on
    the material (file name written Windows style, as exporters do)."""
    material_id, texture_id = scene.new_id(), scene.new_id()
    objects = ("\tMaterial: %d, \"Material::%s\", \"\" {\n\t\tProperties70:  {\n"
               "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",%s\n\t\t}\n\t}\n"
               "\tTexture: %d, \"Texture::%s\", \"\" {\n\t\tFileName: \"C:\\textures\\%s\"\n\t}\n" %
               (material_id, material, ",".join(fbxtext.number(c) for c in color), texture_id, material,
                texture_file))
    links = "\tC: \"OO\",%d,%d\n\tC: \"OP\",%d,%d, \"DiffuseColor\"\n" % (material_id, mesh.id, texture_id,
                                                                           material_id)
    text = text.replace("}\nConnections:  {\n", objects + "}\nConnections:  {\n", 1)
    return text.replace("Connections:  {\n", "Connections:  {\n" + links, 1)


def skinned_triangles():
    """The skinned test model of fbxtext.py with its quads split into
    triangles (the classic reader reads triangles only)."""
    scene = fbxtext.skinned_test_scene()
    for mesh in scene.nodes:
        if isinstance(mesh, fbxtext.Mesh):
            mesh.polygons = [(p[0], p[k], p[k + 1]) for p in mesh.polygons for k in range(1, len(p) - 1)]
            corners = 3 * len(mesh.polygons)
            mesh.layers = [("LayerElementNormal", fbxtext.BY_POLYGON_VERTEX, "Direct", "Normals",
                            fbxtext.flatten([(0, 0, 1)] * corners))]
    return classic(scene.write())


def textured_triangle():
    scene = fbxtext.Scene()
    mesh = scene.add_mesh("Triangle", [(-1, -1, 0), (1, -1, 0), (0, 1, 0)], [(0, 1, 2)],
                          normals=[(0, 0, 1)] * 3, uvs=[(0, 0), (1, 0), (0.5, 1)])
    return with_texture(classic(scene.write()), scene, mesh, "Checker", "checker.png")


if __name__ == "__main__":
    files = {"textured.fbx": textured_triangle(), "skinned-classic.fbx": skinned_triangles()}
    for name, text in files.items():
        with open(os.path.join(sys.argv[1], name), "w", newline="\n") as f:
            f.write(text)
