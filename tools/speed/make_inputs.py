#!/usr/bin/env python3
"""Writes the inputs of bench/speedpaths.cpp (scripts/speed-compare) into
FOLDER, the same for both commits compared:

    python3 tools/speed/make_inputs.py FOLDER

- graphics/list100.html, graphics/list1000.html: one <ul id='top'> of N <li>
  items "w0".. of class "i" (with rules for "alt" and ":hover");
- graphics/a.obj (+ a.mtl): one red triangle; graphics/layers300.xml: a
  description of 300 layers, each a.obj;
- graphics/triangles10000.obj: a strip of 10,000 triangles;
- graphics/meshes0.fbx .. meshes99.fbx: ten one-triangle meshes each, named
  after their file (tools/fbx/fbxtext.py).
The resource font (fonts/arial.ttf) is the script's to copy.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fbx"))
import fbxtext  # noqa: E402

LIST_SHEET = ("html { background-color: rgba(0,0,0,0); } body { margin: 0px; color: white; font-size: 8px; }"
              " .i { height: 4px; } .alt { padding-left: 3px; color: #ff0000; } .i:hover { color: #00ff00; }")


def list_page(n):
    items = "".join("<li class='i' id='w%d'>%d</li>" % (i, i % 10) for i in range(n))
    return ("<html><head><style>" + LIST_SHEET + "</style></head><body><ul id='top'>" + items +
            "</ul></body></html>")


def strip_obj(triangles):
    lines = ["v %g %g 0" % (i % 2, i // 2) for i in range(triangles + 2)]
    lines += ["f %d %d %d" % (i + 1, i + 2, i + 3) if i % 2 == 0 else "f %d %d %d" % (i + 2, i + 1, i + 3)
              for i in range(triangles)]
    return "\n".join(lines) + "\n"


def meshes_fbx(file_number, meshes):
    scene = fbxtext.Scene()
    for m in range(meshes):
        scene.add_mesh("F%dM%d" % (file_number, m), vertices=[(m, 0, 0), (m + 1, 0, 0), (m, 1, 0)],
                       polygons=[(0, 1, 2)], normals=[(0, 0, 1)] * 3)
    return scene.write()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_inputs.py FOLDER")
    folder = sys.argv[1]
    files = {"graphics/list100.html": list_page(100), "graphics/list1000.html": list_page(1000),
             "graphics/a.obj": "mtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nvt 0 0\nvt 1 0\nvt 0 1\n"
                               "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n",
             "graphics/a.mtl": "newmtl red\nKd 1 0 0\n",
             "graphics/layers300.xml": "<scene><definitions></definitions>\n<layers>\n" +
                                       "".join('<layer file="a.obj" id="l%d"/>\n' % i for i in range(300)) +
                                       "</layers>\n</scene>\n",
             "graphics/triangles10000.obj": strip_obj(10000)}
    for k in range(100):
        files["graphics/meshes%d.fbx" % k] = meshes_fbx(k, 10)
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main()
