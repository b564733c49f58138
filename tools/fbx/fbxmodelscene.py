#!/usr/bin/env python3
"""FBX text files for the classic model reader (GRPMODELFBX), made with
fbxtext.py: a textured, skinned and animated strip whose picture is
embedded in the file.

    python3 tools/fbx/fbxmodelscene.py FOLDER

writes to FOLDER:
- "skinned-textured.fbx": two bones "Hips" and "Arm" (at y = 1), a strip
  of four triangles from y = 0 to y = 2 whose upper half follows "Arm",
  "Arm" turning 90 degrees about z in one second (linear keys); the
  material "Material::Stripes" shows an embedded 4 x 8 picture, red below
  and blue above (texture v = y / 2), its "Content" on one line; the
  material has no specular highlight;
- "skinned-textured-split.fbx": the same with the "Content" split over
  continuation lines, as exporters write long pictures, in CR LF.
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


if __name__ == "__main__":
    text = with_material_properties(with_video_path(skinned_textured_scene().write()))
    files = {"skinned-textured.fbx": text, "skinned-textured-split.fbx": split_content(text).replace("\n", "\r\n")}
    for name, body in files.items():
        with open(os.path.join(sys.argv[1], name), "w", newline="") as f:
            f.write(body)
