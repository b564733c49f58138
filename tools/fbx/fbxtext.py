#!/usr/bin/env python3
"""Writes FBX 7.4 text files: models (mesh, null and limb nodes), triangle
or polygon meshes with layers (normals, UVs direct or by index, materials
per polygon), materials with a picture file, skins with clusters and one
bind pose, and animation stacks, layers, curve nodes and curves. This is
the project's one FBX text writer: test fixtures, fuzz seeds and the
game's models (tools/data) are written with it.

Use as a module:

    import fbxtext
    scene = fbxtext.Scene()
    hips = scene.add_bone("Hips", translation=(0, 1, 0))
    arm = scene.add_bone("Arm", translation=(0, 1, 0), parent=hips)
    body = scene.add_mesh("Body", vertices=[(0, 0, 0), (1, 0, 0), (0, 2, 0)],
                          polygons=[(0, 1, 2)], normals=[(0, 0, 1)] * 3)
    scene.add_skin(body, {hips: [(0, 1.0), (1, 1.0)], arm: [(2, 1.0)]})
    take = scene.add_animation("Idle")
    take.add_curves(arm, "Lcl Rotation", {"Z": [(0.0, 0.0), (1.0, 90.0)]})
    open("model.fbx", "w").write(scene.write())

Materials are numbered in the order they are added to a mesh; a mesh's
`materials` (one index per polygon) picks among them:

    card = scene.add_mesh("Card", points, quads, uvs=[(0, 0), (1, 1)],
                          uv_indices=[0, 1, 1, 0] * 2, materials=[0, 1])
    scene.add_material(card, "Back", "card_back.png")
    scene.add_material(card, "Face", "cards.png")

One file holds one animation for the engine: every AnimationLayer of a
file becomes an animation under the same id, so the last one is kept. Write
a model with its first animation, then each further animation into a file
of its own with `write(meshes=False)` (the bones and curves only), and name
them in a ".mopra" description:

    {"model": "hero.fbx",
     "animations": [{"id": 0, "file": "hero.fbx"},
                    {"id": 1, "file": "hero_run.fbx", "loop": "true"}]}

Matrices are 16 floats, column-major (translation in elements 12..14), as
FBX stores them. Rotations are Euler degrees applied X, then Y, then Z.
Times are seconds; the writer turns them into FBX ticks.

Run as a program it writes the test models to the folder given, or prints
them: "skinned.fbx" (two bones, one animation), "skinned-back.fbx" (its
second animation) and "textured.fbx" (a square with an embedded picture).
"""
import base64
import math
import struct
import sys
import zlib

TICKS_PER_SECOND = 46186158000

# Key attribute flags.
CONSTANT = 0x2
LINEAR = 0x4
CUBIC_AUTO = 0x8 | 0x100

# Layer mappings.
BY_POLYGON_VERTEX = "ByPolygonVertex"
BY_VERTEX = "ByVertice"
BY_POLYGON = "ByPolygon"
ALL_SAME = "AllSame"

#--- matrices


def identity():
    return [1.0 if i % 5 == 0 else 0.0 for i in range(16)]


def multiply(a, b):
    """a x b: b applies first."""
    out = [0.0] * 16
    for c in range(4):
        for r in range(4):
            out[4 * c + r] = sum(a[4 * k + r] * b[4 * c + k] for k in range(4))
    return out


def translation_matrix(t):
    m = identity()
    m[12], m[13], m[14] = float(t[0]), float(t[1]), float(t[2])
    return m


def scale_matrix(s):
    m = identity()
    m[0], m[5], m[10] = float(s[0]), float(s[1]), float(s[2])
    return m


def rotation_matrix(degrees):
    """Rz x Ry x Rx."""
    def axis(index, angle):
        c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        m = identity()
        i, j = [(1, 2), (2, 0), (0, 1)][index]
        m[4 * i + i], m[4 * j + i] = c, -s
        m[4 * i + j], m[4 * j + j] = s, c
        return m
    return multiply(axis(2, degrees[2]), multiply(axis(1, degrees[1]), axis(0, degrees[0])))


def local_matrix(translation, rotation, scaling):
    return multiply(translation_matrix(translation), multiply(rotation_matrix(rotation), scale_matrix(scaling)))


def inverse(m):
    """Inverse of an affine matrix."""
    r = [[m[4 * c + row] for c in range(3)] for row in range(3)]
    det = (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
           r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))
    inv = [[0.0] * 3 for _ in range(3)]
    for row in range(3):
        for col in range(3):
            a, b = [k for k in range(3) if k != col], [k for k in range(3) if k != row]
            minor = r[a[0]][b[0]] * r[a[1]][b[1]] - r[a[0]][b[1]] * r[a[1]][b[0]]
            inv[row][col] = (-1) ** (row + col) * minor / det
    out = identity()
    for row in range(3):
        for col in range(3):
            out[4 * col + row] = inv[row][col]
    for row in range(3):
        out[12 + row] = -sum(inv[row][k] * m[12 + k] for k in range(3))
    return out


def transform_point(m, p):
    return tuple(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] for r in range(3))


#--- text helpers


def number(value):
    if isinstance(value, int):
        return str(value)
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def array(name, values, indent):
    values = list(values)
    body = ",".join(number(v) for v in values)
    return "%s%s: *%d {\n%s\ta: %s\n%s}\n" % (indent, name, len(values), indent, body, indent)


def flatten(rows):
    return [v for row in rows for v in row]


def ticks(seconds):
    return int(round(seconds * TICKS_PER_SECOND))


#--- scene records


class Node:
    """A Model object: "Mesh", "Null" or "LimbNode"."""

    def __init__(self, scene, name, kind, translation, rotation, scaling, parent):
        self.id = scene.new_id()
        self.name, self.kind, self.parent = name, kind, parent
        self.translation, self.rotation, self.scaling = translation, rotation, scaling

    def local(self):
        return local_matrix(self.translation, self.rotation, self.scaling)

    def world(self):
        """The bind-time global matrix (FBX scene space)."""
        m = self.local()
        return multiply(self.parent.world(), m) if self.parent else m


class Mesh(Node):
    def __init__(self, scene, name, vertices, polygons, parent, translation, rotation, scaling, layers, color):
        Node.__init__(self, scene, name, "Mesh", translation, rotation, scaling, parent)
        self.geometry_id = scene.new_id()
        self.vertices, self.polygons, self.layers, self.color = vertices, polygons, layers, color
        self.skin = None
        self.materials = []


class Material:
    """A Material with a diffuse colour; with a picture file, a Texture and
    a Video on its "DiffuseColor" (the Video carries the file's bytes as
    "Content" when they are given)."""

    def __init__(self, scene, name, picture, diffuse, content):
        self.id = scene.new_id()
        self.name, self.picture, self.diffuse, self.content = name, picture, diffuse, content
        self.texture_id, self.video_id = (scene.new_id(), scene.new_id()) if picture else (None, None)


class Curves:
    """One curve node: a property of one model, a curve per component."""

    def __init__(self, scene, node, prop, components, interpolation):
        self.id = scene.new_id()
        self.node, self.prop, self.interpolation = node, prop, interpolation
        self.curves = [(axis, keys, scene.new_id()) for axis, keys in sorted(components.items())]


class Animation:
    """One AnimationStack with one AnimationLayer."""

    def __init__(self, scene, name):
        self.scene, self.name = scene, name
        self.stack_id, self.layer_id = scene.new_id(), scene.new_id()
        self.nodes = []

    def add_curves(self, node, prop, components, interpolation=LINEAR):
        """components: {"X": [(seconds, value), ...], "Y": ..., "Z": ...};
        prop "Lcl Translation", "Lcl Rotation", "Lcl Scaling" or
        "Visibility" (component "Visibility")."""
        curves = Curves(self.scene, node, prop, components, interpolation)
        self.nodes.append(curves)
        return curves

    def length(self):
        return max((keys[-1][0] for c in self.nodes for _, keys, _ in c.curves if keys), default=0.0)


class Scene:
    def __init__(self, unit_scale=1.0, application="mopra fbxtext", comment=None):
        self.next_id = 1000
        self.unit_scale, self.application, self.comment = unit_scale, application, comment
        self.nodes, self.animations = [], []

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def add_bone(self, name, translation=(0, 0, 0), rotation=(0, 0, 0), scaling=(1, 1, 1), parent=None):
        node = Node(self, name, "LimbNode", translation, rotation, scaling, parent)
        self.nodes.append(node)
        return node

    def add_null(self, name, translation=(0, 0, 0), rotation=(0, 0, 0), scaling=(1, 1, 1), parent=None):
        node = Node(self, name, "Null", translation, rotation, scaling, parent)
        self.nodes.append(node)
        return node

    def add_mesh(self, name, vertices, polygons, normals=None, uvs=None, normal_mapping=BY_POLYGON_VERTEX,
                 parent=None, translation=(0, 0, 0), rotation=(0, 0, 0), scaling=(1, 1, 1), color=None,
                 uv_indices=None, materials=None):
        """vertices: control points; polygons: lists of control-point
        numbers; normals: one per corner (ByPolygonVertex) or per control
        point (ByVertice); uvs: one per corner, or with uv_indices (one per
        corner) a table they index; color: (r, g, b) of the geometry;
        materials: one material number per polygon, or one number for all
        ("AllSame")."""
        layers = []
        if normals is not None:
            layers.append(("LayerElementNormal", normal_mapping, "Direct", [("Normals", flatten(normals))]))
        if uvs is not None and uv_indices is not None:
            layers.append(("LayerElementUV", BY_POLYGON_VERTEX, "IndexToDirect",
                           [("UV", flatten(uvs)), ("UVIndex", uv_indices)]))
        elif uvs is not None:
            layers.append(("LayerElementUV", BY_POLYGON_VERTEX, "Direct", [("UV", flatten(uvs))]))
        if isinstance(materials, int):
            layers.append(("LayerElementMaterial", ALL_SAME, "IndexToDirect", [("Materials", [materials])]))
        elif materials is not None:
            layers.append(("LayerElementMaterial", BY_POLYGON, "IndexToDirect", [("Materials", list(materials))]))
        mesh = Mesh(self, name, vertices, polygons, parent, translation, rotation, scaling, layers, color)
        self.nodes.append(mesh)
        return mesh

    def add_material(self, mesh, name, picture=None, diffuse=(1, 1, 1), content=None):
        """The mesh's next material ("Material::name"), showing the picture
        file (a name under the graphics root) when one is given; content:
        the picture's bytes, embedded in the file."""
        material = Material(self, name, picture, diffuse, content)
        mesh.materials.append(material)
        return material

    def add_skin(self, mesh, weights):
        """weights: {bone: [(control point, weight), ...]}; clusters in the
        dict's order."""
        mesh.skin = (self.new_id(), [(bone, pairs, self.new_id()) for bone, pairs in weights.items()])
        if not hasattr(self, "pose_id"):
            self.pose_id = self.new_id()

    def add_animation(self, name):
        animation = Animation(self, name)
        self.animations.append(animation)
        return animation

    #--- writing

    def write(self, meshes=True):
        """The FBX text; without meshes: models (meshes as nulls), no
        geometry, skin or pose, and the animations (an animation file)."""
        out = ["; FBX 7.4.0 project file\n; written by tools/fbx/fbxtext.py\n"]
        if self.comment:
            out.append("; %s\n" % self.comment)
        out.append("FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n"
                   "\tCreator: \"%s\"\n}\n" % self.application)
        out.append("GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
                   "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
                   "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",%s\n\t}\n}\n" % number(self.unit_scale))
        out.append("Documents:  {\n\tCount: 1\n}\nReferences:  {\n}\nDefinitions:  {\n\tVersion: 100\n}\n")
        out.append("Objects:  {\n")
        for node in self.nodes:
            if isinstance(node, Mesh) and meshes:
                out.append(self.geometry_text(node))
            out.append(self.model_text(node, meshes))
        for node in self.nodes:
            if isinstance(node, Mesh) and meshes:
                out += [self.material_text(m) for m in node.materials]
        for node in self.nodes:
            if isinstance(node, Mesh) and node.skin and meshes:
                out.append(self.skin_text(node))
        if hasattr(self, "pose_id") and meshes:
            out.append(self.pose_text())
        for animation in self.animations:
            out.append(self.animation_text(animation))
        out.append("}\n")
        out.append("Connections:  {\n" + "".join(self.connections(meshes)) + "}\n")
        out.append("Takes:  {\n\tCurrent: \"\"\n}\n")
        return "".join(out)

    def save(self, path, meshes=True):
        with open(path, "w", newline="\n") as f:
            f.write(self.write(meshes))

    def model_text(self, node, meshes=True):
        props = [("Lcl Translation", node.translation, (0, 0, 0)), ("Lcl Rotation", node.rotation, (0, 0, 0)),
                 ("Lcl Scaling", node.scaling, (1, 1, 1))]
        lines = "".join("\t\t\tP: \"%s\", \"%s\", \"\", \"A\",%s\n" % (n, n, ",".join(number(x) for x in v))
                        for n, v, d in props if tuple(v) != d)
        return ("\tModel: %d, \"Model::%s\", \"%s\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n%s\t\t}\n"
                "\t\tShading: T\n\t}\n" % (node.id, node.name, node.kind if meshes or node.kind != "Mesh" else "Null", lines))

    def geometry_text(self, mesh):
        indices = []
        for polygon in mesh.polygons:
            indices += list(polygon[:-1]) + [-polygon[-1] - 1]
        text = "\tGeometry: %d, \"Geometry::%s\", \"Mesh\" {\n" % (mesh.geometry_id, mesh.name)
        text += array("Vertices", flatten(mesh.vertices), "\t\t")
        text += array("PolygonVertexIndex", indices, "\t\t")
        text += "\t\tGeometryVersion: 124\n"
        if mesh.color is not None:
            text += ("\t\tProperties70:  {\n\t\t\tP: \"Color\", \"ColorRGB\", \"Color\", \"\",%s\n\t\t}\n" %
                     ",".join(number(c) for c in mesh.color))
        for keyword, mapping, reference, arrays in mesh.layers:
            text += ("\t\t%s: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"\"\n\t\t\tMappingInformationType: \"%s\"\n"
                     "\t\t\tReferenceInformationType: \"%s\"\n" % (keyword, mapping, reference))
            text += "".join(array(name, data, "\t\t\t") for name, data in arrays) + "\t\t}\n"
        return text + "\t}\n"

    def material_text(self, material):
        text = ("\tMaterial: %d, \"Material::%s\", \"\" {\n\t\tVersion: 102\n\t\tShadingModel: \"phong\"\n"
                "\t\tProperties70:  {\n\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",%s\n\t\t}\n\t}\n" %
                (material.id, material.name, ",".join(number(c) for c in material.diffuse)))
        if material.picture:
            text += ("\tTexture: %d, \"Texture::%s\", \"\" {\n\t\tType: \"TextureVideoClip\"\n"
                     "\t\tFileName: \"%s\"\n\t\tRelativeFilename: \"%s\"\n\t}\n" %
                     (material.texture_id, material.name, material.picture, material.picture))
            text += ("\tVideo: %d, \"Video::%s\", \"Clip\" {\n\t\tType: \"Clip\"\n\t\tRelativeFilename: \"%s\"\n" %
                     (material.video_id, material.name, material.picture))
            if material.content is not None:
                text += "\t\tContent: , \"%s\"\n" % base64.b64encode(material.content).decode("ascii")
            text += "\t}\n"
        return text

    def skin_text(self, mesh):
        skin_id, clusters = mesh.skin
        text = "\tDeformer: %d, \"Deformer::%s\", \"Skin\" {\n\t\tVersion: 101\n\t}\n" % (skin_id, mesh.name)
        for bone, pairs, cluster_id in clusters:
            link = bone.world()
            text += "\tDeformer: %d, \"SubDeformer::%s\", \"Cluster\" {\n\t\tVersion: 100\n" % (cluster_id, bone.name)
            text += array("Indexes", [p[0] for p in pairs], "\t\t")
            text += array("Weights", [p[1] for p in pairs], "\t\t")
            text += array("Transform", multiply(inverse(link), mesh.world()), "\t\t")
            text += array("TransformLink", link, "\t\t") + "\t}\n"
        return text

    def pose_text(self):
        posed = [n for n in self.nodes if n.kind == "LimbNode" or (isinstance(n, Mesh) and n.skin)]
        text = ("\tPose: %d, \"Pose::BIND_POSES\", \"BindPose\" {\n\t\tType: \"BindPose\"\n\t\tVersion: 100\n"
                "\t\tNbPoseNodes: %d\n" % (self.pose_id, len(posed)))
        for node in posed:
            text += "\t\tPoseNode:  {\n\t\t\tNode: %d\n" % node.id
            text += array("Matrix", node.world(), "\t\t\t") + "\t\t}\n"
        return text + "\t}\n"

    def animation_text(self, animation):
        stop = ticks(animation.length())
        text = ("\tAnimationStack: %d, \"AnimStack::%s\", \"\" {\n\t\tProperties70:  {\n"
                "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",%d\n\t\t}\n\t}\n" % (animation.stack_id, animation.name,
                                                                                    stop))
        text += "\tAnimationLayer: %d, \"AnimLayer::BaseLayer\", \"\" {\n\t}\n" % animation.layer_id
        for node in animation.nodes:
            short = {"Lcl Translation": "T", "Lcl Rotation": "R", "Lcl Scaling": "S"}.get(node.prop, node.prop)
            text += "\tAnimationCurveNode: %d, \"AnimCurveNode::%s\", \"\" {\n\t\tProperties70:  {\n" % (node.id, short)
            for axis, keys, _ in node.curves:
                text += "\t\t\tP: \"d|%s\", \"Number\", \"\", \"A\",%s\n" % (axis, number(keys[0][1] if keys else 0))
            text += "\t\t}\n\t}\n"
            for axis, keys, curve_id in node.curves:
                text += "\tAnimationCurve: %d, \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n" % curve_id
                text += array("KeyTime", [ticks(k[0]) for k in keys], "\t\t")
                text += array("KeyValueFloat", [float(k[1]) for k in keys], "\t\t")
                text += array("KeyAttrFlags", [node.interpolation], "\t\t")
                text += array("KeyAttrDataFloat", [0, 0, 218434821, 0], "\t\t")
                text += array("KeyAttrRefCount", [len(keys)], "\t\t") + "\t}\n"
        return text

    def connections(self, meshes=True):
        lines = []
        for node in self.nodes:
            lines.append("\tC: \"OO\",%d,%d\n" % (node.id, node.parent.id if node.parent else 0))
            if isinstance(node, Mesh) and meshes:
                lines.append("\tC: \"OO\",%d,%d\n" % (node.geometry_id, node.id))
                for m in node.materials:
                    lines.append("\tC: \"OO\",%d,%d\n" % (m.id, node.id))
                    if m.picture:
                        lines.append("\tC: \"OP\",%d,%d, \"DiffuseColor\"\n" % (m.texture_id, m.id))
                        lines.append("\tC: \"OO\",%d,%d\n" % (m.video_id, m.texture_id))
        for node in self.nodes:
            if isinstance(node, Mesh) and node.skin and meshes:
                skin_id, clusters = node.skin
                lines.append("\tC: \"OO\",%d,%d\n" % (skin_id, node.geometry_id))
                for bone, _, cluster_id in clusters:
                    lines.append("\tC: \"OO\",%d,%d\n" % (cluster_id, skin_id))
                    lines.append("\tC: \"OO\",%d,%d\n" % (bone.id, cluster_id))
        for animation in self.animations:
            lines.append("\tC: \"OO\",%d,%d\n" % (animation.layer_id, animation.stack_id))
            for node in animation.nodes:
                lines.append("\tC: \"OO\",%d,%d\n" % (node.id, animation.layer_id))
                lines.append("\tC: \"OP\",%d,%d, \"%s\"\n" % (node.id, node.node.id, node.prop))
                for axis, _, curve_id in node.curves:
                    lines.append("\tC: \"OP\",%d,%d, \"d|%s\"\n" % (curve_id, node.id, axis))
        return lines


#--- pictures


def png(rows):
    """PNG bytes of an RGB picture: rows of (r, g, b) pixels, top row first."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


#--- the test models


def skinned_test_scene():
    """Two bones up the y axis and a strip of two quads; the lower quad
    follows "Hips", the upper one "Arm"; "Arm" turns 90 degrees about z in
    one second (linear keys)."""
    scene = Scene()
    hips = scene.add_bone("Hips")
    arm = scene.add_bone("Arm", translation=(0, 1, 0), parent=hips)
    points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (1, 2, 0), (0, 2, 0)]
    body = scene.add_mesh("Body", points, [(0, 1, 2, 3), (3, 2, 4, 5)], normals=[(0, 0, 1)] * 8)
    scene.add_skin(body, {hips: [(0, 1.0), (1, 1.0), (2, 1.0), (3, 1.0)], arm: [(4, 1.0), (5, 1.0)]})
    take = scene.add_animation("Bend")
    take.add_curves(arm, "Lcl Rotation", {"X": [(0.0, 0.0), (1.0, 0.0)], "Y": [(0.0, 0.0), (1.0, 0.0)],
                                          "Z": [(0.0, 0.0), (1.0, 90.0)]})
    return scene


def back_test_scene():
    """The animation file of the test model: "Arm" turns to -90 degrees in
    half a second, with cubic automatic tangents."""
    scene = skinned_test_scene()
    scene.animations = []
    arm = scene.nodes[1]
    scene.add_animation("Back").add_curves(arm, "Lcl Rotation", {"Z": [(0.0, 0.0), (0.5, -90.0)]}, CUBIC_AUTO)
    return scene


# The textured test model's picture: 4 x 4 pixels in 2 x 2 blocks, red
# top left, green top right, blue bottom left, white bottom right.
QUADRANTS = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255))


def textured_test_scene():
    """A 3 x 3 square facing +z around the origin whose material embeds the
    QUADRANTS picture; UV (0, 0) at the bottom left corner."""
    scene = Scene()
    top = [QUADRANTS[0]] * 2 + [QUADRANTS[1]] * 2
    bottom = [QUADRANTS[2]] * 2 + [QUADRANTS[3]] * 2
    square = scene.add_mesh("Square", [(-1.5, -1.5, 0), (1.5, -1.5, 0), (1.5, 1.5, 0), (-1.5, 1.5, 0)], [(0, 1, 2, 3)],
                            normals=[(0, 0, 1)] * 4, uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    scene.add_material(square, "Quadrants", "quadrants.png", content=png([top, top, bottom, bottom]))
    return scene


if __name__ == "__main__":
    files = {"skinned.fbx": skinned_test_scene().write(), "skinned-back.fbx": back_test_scene().write(meshes=False),
             "textured.fbx": textured_test_scene().write()}
    for name, text in files.items():
        if len(sys.argv) > 1:
            with open(sys.argv[1] + "/" + name, "w", newline="\n") as f:
                f.write(text)
        else:
            sys.stdout.write(text)
