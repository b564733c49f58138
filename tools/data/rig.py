"""Procedural low-poly figures: boxes gathered into one mesh, a skeleton of
named bones, rigid skinning and key-framed channels, written through the
FBX text writer of tools/fbx."""
import math
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fbx"))
import fbxtext  # noqa: E402

PALETTE = "palette.png"
# Swatches of palette.png: 4 x 4 cells, (u, v) of each cell's centre.
SWATCHES = ("skin", "hair", "suit", "boots", "metal", "dark", "wood", "white",
            "red", "orange", "black", "green", "gold", "purple", "blue", "grey")


def swatch_uv(name):
    k = SWATCHES.index(name)
    return ((k % 4) + 0.5) / 4.0, 1.0 - ((k // 4) + 0.5) / 4.0


def rotation(degrees):
    """Rz x Ry x Rx of Euler angles in degrees (x applied first)."""
    x, y, z = (math.radians(a) for a in degrees)
    rx = numpy.array([[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]])
    ry = numpy.array([[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]])
    rz = numpy.array([[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]])
    return rz @ ry @ rx


def euler(r):
    """Euler angles (degrees) of a rotation matrix, inverse of rotation()."""
    b = math.asin(max(-1.0, min(1.0, -r[2][0])))
    a = math.atan2(r[2][1], r[2][2])
    c = math.atan2(r[1][0], r[0][0])
    return tuple(round(math.degrees(v), 6) + 0.0 for v in (a, b, c))


def aim(down_to):
    """Rotation taking the bone axis (0, -1, 0) onto the given direction."""
    a = numpy.array([0.0, -1.0, 0.0])
    b = numpy.array(down_to, float) / numpy.linalg.norm(down_to)
    v = numpy.cross(a, b)
    c = float(numpy.dot(a, b))
    k = numpy.array([[0, -v[2], v[1]], [v[2], 0, -v[0]], [-v[1], v[0], 0]])
    return numpy.eye(3) + k + k @ k / (1.0 + c)


class Mesh:
    """Polygons with per-corner normals, UVs, a material per polygon and one bone per point."""

    def __init__(self):
        self.points, self.polygons, self.normals = [], [], []
        self.uvs, self.uv_indices, self.materials, self.bones = [], [], [], []

    def _uv(self, uv):
        uv = (round(uv[0], 6), round(uv[1], 6))
        if uv not in self.uvs:
            self.uvs.append(uv)
        return self.uvs.index(uv)

    def quad(self, corners, normal, uvs, material=0, bone=None):
        base = len(self.points)
        self.points += [tuple(round(float(c), 6) + 0.0 for c in p) for p in corners]
        self.bones += [bone] * len(corners)
        self.polygons.append(list(range(base, base + len(corners))))
        self.normals += [tuple(round(float(c), 6) + 0.0 for c in normal)] * len(corners)
        self.uv_indices += [self._uv(uv) for uv in uvs]
        self.materials.append(material)

    def box(self, low, high, colour, bone=None, material=0, frame=None, skip=()):
        """An axis-aligned box; faces named in skip are left out."""
        (x0, y0, z0), (x1, y1, z1) = low, high
        faces = {
            "+z": ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
            "-z": ([(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 0, -1)),
            "+x": ([(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)], (1, 0, 0)),
            "-x": ([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0)),
            "+y": ([(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], (0, 1, 0)),
            "-y": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
        }
        uv = swatch_uv(colour)
        for name in ("+z", "-z", "+x", "-x", "+y", "-y"):
            if name in skip:
                continue
            corners, normal = faces[name]
            if frame:
                corners = [frame(p) for p in corners]
                normal = frame(normal, True)
            self.quad(corners, normal, [uv] * 4, material, bone)

    def pyramid(self, base_low, base_high, apex, colour, bone=None):
        (x0, y, z0), (x1, _, z1) = base_low, base_high
        ring = [(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)]
        uv = swatch_uv(colour)
        for i in range(4):
            a, b = ring[i], ring[(i + 1) % 4]
            n = numpy.cross(numpy.subtract(apex, a), numpy.subtract(b, a))
            n = -n / numpy.linalg.norm(n)
            self.quad([b, a, apex], n, [uv] * 3, 0, bone)

    def write(self, scene, name, parent=None, rotation=(0, 0, 0)):
        """A mesh model of the scene; every polygon material 0 ("AllSame")
        unless some polygon has another."""
        return scene.add_mesh(name, self.points, self.polygons, normals=self.normals, uvs=self.uvs,
                              uv_indices=self.uv_indices, materials=self.materials if any(self.materials) else 0,
                              parent=parent, rotation=rotation)


class Skeleton:
    """Bones by name: parent, local translation and rotation."""

    def __init__(self, prefix="mixamorig:"):
        self.prefix = prefix
        self.bones = {}
        self.order = []

    def bone(self, name, parent, translation, degrees=(0, 0, 0)):
        self.bones[name] = (parent, tuple(float(v) for v in translation), tuple(float(v) for v in degrees))
        self.order.append(name)

    def write(self, scene, parent=None):
        """The bones as limb nodes of the scene: {name: node}."""
        nodes = {}
        for name in self.order:
            up, t, r = self.bones[name]
            nodes[name] = scene.add_bone(self.prefix + name, t, r, parent=nodes[up] if up else parent)
        return nodes


def write_skin(scene, model, mesh, skeleton, nodes):
    """Rigid skin: every point follows its bone with weight 1 (the writer
    takes the bind matrices from the nodes)."""
    weights = {}
    for bone in skeleton.order:
        points = [i for i, b in enumerate(mesh.bones) if b == bone]
        if points:
            weights[nodes[bone]] = [(i, 1.0) for i in points]
    scene.add_skin(model, weights)


def add_tracks(scene, name, nodes, tracks):
    """One animation of the scene from tracks: {bone: {"R" or "T":
    [(seconds, (x, y, z)), ...]}}."""
    animation = scene.add_animation(name)
    for bone in sorted(tracks):
        for kind in sorted(tracks[bone]):
            keys = tracks[bone][kind]
            comps = {c: [(t, v[i]) for t, v in keys] for i, c in enumerate("XYZ")}
            animation.add_curves(nodes[bone], {"R": "Lcl Rotation", "T": "Lcl Translation"}[kind], comps)
    return animation


def complete(animations):
    """Every animation keys every rotation any of them moves (at rest, 0), so
    that no pose keeps limbs from the animation played before it."""
    moved = sorted({bone for tracks in animations.values() for bone in tracks})
    for tracks in animations.values():
        end = max(keys[-1][0] for channels in tracks.values() for keys in channels.values())
        for bone in moved:
            tracks.setdefault(bone, {"R": [(0, (0, 0, 0)), (end, (0, 0, 0))]})
    return animations


def animation_file(path, comment, skeleton, tracks, name, root_models=()):
    """An animation file: the bone models (names only matter) and one layer."""
    scene = fbxtext.Scene(comment=comment)
    parent = None
    for model_name, rot in root_models:
        parent = scene.add_null(model_name, rotation=rot, parent=parent)
    add_tracks(scene, name, skeleton.write(scene, parent), tracks)
    scene.save(path, meshes=False)
