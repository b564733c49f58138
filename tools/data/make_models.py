"""Writes the game's models into resources/graphics: the heroine and her gun,
the card soldier with its heads and axe, and the flat card.

Figures are Y-up and face +z.  The heroine is in centimetres (the game
scales her root by 0.01), the soldier and the cards in game units.
"""
import json
import math
import os
import sys

import numpy

import rig
from rig import fbxtext

# Heroine -------------------------------------------------------------------
SHOULDER = numpy.array([-18.0, 140.0, 0.0])
GUN_HAND = numpy.array([-4.0, 82.0, 10.0])


def nivra_skeleton():
    s = rig.Skeleton()
    s.bone("Hips", None, (0, 0, 0))
    s.bone("Spine", "Hips", (0, 100, 0))
    s.bone("Neck", "Spine", (0, 45, 0))
    s.bone("Head", "Neck", (0, 7, 0))
    s.bone("LeftArm", "Spine", (18, 40, 0))
    s.bone("LeftForeArm", "LeftArm", (0, -28, 0))
    s.bone("LeftHand", "LeftForeArm", (0, -25, 0))
    # The right arm reaches down and forward to the gun grip; the hand's +y
    # points forward, along the barrel.
    reach = GUN_HAND - SHOULDER
    arm = rig.aim(reach)
    half = float(numpy.linalg.norm(reach)) / 2
    s.bone("RightArm", "Spine", (-18, 40, 0), rig.euler(arm))
    s.bone("RightForeArm", "RightArm", (0, -half, 0))
    s.bone("RightHand", "RightForeArm", (0, -half, 0), rig.euler(arm.T @ rig.rotation((90, 0, 0))))
    for side, x in (("Left", 10), ("Right", -10)):
        s.bone(side + "UpLeg", "Hips", (x, 95, 0))
        s.bone(side + "Leg", side + "UpLeg", (0, -45, 0))
        s.bone(side + "Foot", side + "Leg", (0, -42, 0))
    return s, arm, half


def nivra_mesh(arm, half):
    m = rig.Mesh()
    for side, x in (("Left", 10), ("Right", -10)):
        m.box((x - 6, 52, -6), (x + 6, 96, 6), "blue", side + "UpLeg")
        m.box((x - 5, 10, -5), (x + 5, 52, 5), "blue", side + "Leg")
        m.box((x - 5, 0, -6), (x + 5, 10, 14), "boots", side + "Foot")
    m.box((-16, 88, -9), (16, 102, 9), "suit", "Hips")
    m.box((-17, 102, -10), (17, 145, 10), "suit", "Spine")
    m.box((-4, 143, -4), (4, 152, 4), "skin", "Neck")
    m.box((-9, 150, -10), (9, 170, 10), "skin", "Head")
    m.box((-10, 166, -11), (10, 174, 8), "hair", "Head")
    m.box((-10, 148, -12), (10, 168, -9), "hair", "Head")
    m.box((15, 112, -3), (21, 142, 3), "suit", "LeftArm")
    m.box((15, 88, -3), (21, 114, 3), "skin", "LeftForeArm")
    m.box((15, 78, -3), (21, 88, 3), "skin", "LeftHand")

    def in_arm(p, direction=False):
        v = arm @ numpy.array(p, float)
        return tuple(v) if direction else tuple(v + SHOULDER)

    m.box((-3, -half, -3), (3, 2, 3), "suit", "RightArm", frame=in_arm)
    m.box((-3, -2 * half, -3), (3, -half, 3), "skin", "RightForeArm", frame=in_arm)
    m.box((-3.5, -2 * half - 8, -3.5), (3.5, -2 * half + 1, 3.5), "skin", "RightHand", frame=in_arm)
    return m


def nivra_tracks():
    run = {
        "LeftUpLeg": {"R": [(0, (0, 0, 0)), (0.25, (-35, 0, 0)), (0.5, (0, 0, 0)), (0.75, (35, 0, 0)),
                            (1.0, (0, 0, 0))]},
        "RightUpLeg": {"R": [(0, (0, 0, 0)), (0.25, (35, 0, 0)), (0.5, (0, 0, 0)), (0.75, (-35, 0, 0)),
                             (1.0, (0, 0, 0))]},
        "LeftLeg": {"R": [(0, (10, 0, 0)), (0.25, (20, 0, 0)), (0.5, (10, 0, 0)), (0.75, (45, 0, 0)),
                          (1.0, (10, 0, 0))]},
        "RightLeg": {"R": [(0, (10, 0, 0)), (0.25, (45, 0, 0)), (0.5, (10, 0, 0)), (0.75, (20, 0, 0)),
                           (1.0, (10, 0, 0))]},
        "LeftArm": {"R": [(0, (0, 0, 0)), (0.25, (30, 0, 0)), (0.5, (0, 0, 0)), (0.75, (-30, 0, 0)),
                          (1.0, (0, 0, 0))]},
        "Spine": {"R": [(0, (8, 0, 0)), (1.0, (8, 0, 0))]},
    }
    idle = {
        "Spine": {"R": [(0, (0, 0, 0)), (1.0, (3, 0, 0)), (2.0, (0, 0, 0))]},
        "LeftArm": {"R": [(0, (0, 0, 0)), (1.0, (0, 0, 4)), (2.0, (0, 0, 0))]},
        "Head": {"R": [(0, (0, 0, 0)), (1.0, (0, 10, 0)), (2.0, (0, 0, 0))]},
    }
    death = {
        "Hips": {"R": [(0, (0, 0, 0)), (0.4, (-20, 0, 0)), (1.2, (-90, 0, 0))]},
        "Spine": {"R": [(0, (0, 0, 0)), (1.2, (-10, 0, 0))]},
    }
    rest = {"Spine": {"R": [(0, (0, 0, 0)), (1.0, (0, 0, 0))]}}
    return rig.complete({"rest": rest, "idle": idle, "death": death, "run": run})


def nivra(out):
    skeleton, arm, half = nivra_skeleton()
    mesh = nivra_mesh(arm, half)
    tracks = nivra_tracks()
    root_turn = (90, 0, 0)
    scene = fbxtext.Scene(comment="Nivra, the heroine: Y-up, centimetres, facing +z")
    # The body hangs on "NivraModel", a mesh model: limb nodes are linked to
    # mesh models and limb nodes only, so the skeleton's parent is one.
    body = mesh.write(scene, "NivraModel", rotation=root_turn)
    nodes = skeleton.write(scene, body)
    scene.add_material(body, "NivraSkin", rig.PALETTE)
    rig.write_skin(scene, body, mesh, skeleton, nodes)
    rig.add_tracks(scene, "rest", nodes, tracks["rest"])
    scene.save(os.path.join(out, "nivra_model.fbx"))
    entries = []
    for number, name, loop in ((1, "idle", True), (3, "death", False), (4, "run", True)):
        rig.animation_file(os.path.join(out, "nivra_%s.fbx" % name), "Nivra: %s" % name, skeleton, tracks[name],
                           name, [("NivraModel", root_turn)])
        entries.append({"id": number, "file": "nivra_%s.fbx" % name, "loop": loop})
    write_json(os.path.join(out, "nivra.mopra"), {"model": "nivra_model.fbx", "animations": entries})


def minigun(out):
    scene = fbxtext.Scene(comment="Minigun: barrel along +y, muzzle at y 10")
    body = rig.Mesh()
    body.box((-2.5, -6, -2.5), (2.5, 1, 2.5), "dark")
    body.box((-1.2, -10, -1.2), (1.2, -6, 1.2), "black")
    body.box((-1, -5, 2.5), (1, -1, 5.5), "black")
    body.box((-1.8, 1, -1.8), (1.8, 2, 1.8), "metal")
    gun = body.write(scene, "Minigun")
    scene.add_material(gun, "MinigunMetal", rig.PALETTE)
    spin = rig.Mesh()
    for k in range(6):
        a = 2 * math.pi * k / 6
        x, z = 1.3 * math.cos(a), 1.3 * math.sin(a)
        spin.box((x - 0.35, 1, z - 0.35), (x + 0.35, 10, z + 0.35), "metal")
    spin.box((-1.9, 8, -1.9), (1.9, 9, 1.9), "grey")
    barrels = spin.write(scene, "Barrels", gun)
    scene.add_material(barrels, "MinigunBarrels", rig.PALETTE)
    scene.add_animation("spin").add_curves(barrels, "Lcl Rotation", {"X": [(0, 0), (0.5, 0)],
                                                                     "Y": [(0, 0), (0.25, 180), (0.5, 360)],
                                                                     "Z": [(0, 0), (0.5, 0)]})
    scene.save(os.path.join(out, "minigun.FBX"))


# Card soldier ----------------------------------------------------------------
BODY = ((-0.35, 0.75, -0.04), (0.35, 1.75, 0.04))


def soldier_skeleton():
    s = rig.Skeleton()
    s.bone("Hips", None, (0, 0, 0))
    s.bone("Spine", "Hips", (0, 1.0, 0))
    s.bone("Neck", "Spine", (0, 0.75, 0))
    s.bone("Head", "Neck", (0, 0.05, 0))
    for side, x in (("Left", 0.42), ("Right", -0.42)):
        s.bone(side + "Arm", "Spine", (x, 0.6, 0))
        s.bone(side + "ForeArm", side + "Arm", (0, -0.3, 0))
        s.bone(side + "Hand", side + "ForeArm", (0, -0.28, 0))
    for side, x in (("Left", 0.15), ("Right", -0.15)):
        s.bone(side + "UpLeg", "Hips", (x, 0.75, 0))
        s.bone(side + "Leg", side + "UpLeg", (0, -0.35, 0))
        s.bone(side + "Foot", side + "Leg", (0, -0.32, 0))
    return s


def soldier_mesh():
    m = rig.Mesh()
    (x0, y0, z0), (x1, y1, z1) = BODY
    m.box(BODY[0], BODY[1], "white", "Spine", skip=("+z", "-z"))
    m.quad([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1),
           [(0, 0), (1, 0), (1, 1), (0, 1)], 1, "Spine")
    back = rig.swatch_uv("purple")
    m.quad([(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 0, -1), [back] * 4, 0, "Spine")
    m.box((-0.05, 1.72, -0.05), (0.05, 1.82, 0.05), "dark", "Neck")
    for side, x in (("Left", 0.42), ("Right", -0.42)):
        m.box((x - 0.05, 1.28, -0.05), (x + 0.05, 1.62, 0.05), "dark", side + "Arm")
        m.box((x - 0.045, 1.02, -0.045), (x + 0.045, 1.3, 0.045), "dark", side + "ForeArm")
        m.box((x - 0.06, 0.92, -0.06), (x + 0.06, 1.03, 0.06), "white", side + "Hand")
    for side, x in (("Left", 0.15), ("Right", -0.15)):
        m.box((x - 0.06, 0.4, -0.06), (x + 0.06, 0.77, 0.06), "dark", side + "UpLeg")
        m.box((x - 0.055, 0.08, -0.055), (x + 0.055, 0.42, 0.055), "dark", side + "Leg")
        m.box((x - 0.07, 0, -0.08), (x + 0.07, 0.08, 0.16), "boots", side + "Foot")
    return m


def soldier_tracks():
    walk = {
        "LeftUpLeg": {"R": [(0, (-30, 0, 0)), (0.5, (30, 0, 0)), (1.0, (-30, 0, 0))]},
        "RightUpLeg": {"R": [(0, (30, 0, 0)), (0.5, (-30, 0, 0)), (1.0, (30, 0, 0))]},
        "LeftArm": {"R": [(0, (25, 0, 0)), (0.5, (-25, 0, 0)), (1.0, (25, 0, 0))]},
        "RightArm": {"R": [(0, (-10, 0, 0)), (0.5, (10, 0, 0)), (1.0, (-10, 0, 0))]},
    }
    attack = {
        "RightArm": {"R": [(0, (0, 0, 0)), (0.4, (-160, 0, 0)), (0.6, (-30, 0, 0)), (1.0, (0, 0, 0))]},
        "Spine": {"R": [(0, (0, 0, 0)), (0.4, (-10, 0, 0)), (0.6, (15, 0, 0)), (1.0, (0, 0, 0))]},
    }
    death = {"Hips": {"R": [(0, (0, 0, 0)), (0.3, (-15, 0, 0)), (1.2, (-90, 0, 0))]}}
    rest = {"Spine": {"R": [(0, (0, 0, 0)), (1.0, (0, 0, 0))]}}
    return rig.complete({"rest": rest, "walk": walk, "attack": attack, "death": death})


def soldier(out):
    skeleton = soldier_skeleton()
    mesh = soldier_mesh()
    tracks = soldier_tracks()
    scene = fbxtext.Scene(comment="Card soldier: Y-up, game units, facing +z; the card face is material 1")
    body = mesh.write(scene, "CardBody")
    nodes = skeleton.write(scene)
    scene.add_material(body, "CardSoldier", rig.PALETTE)
    scene.add_material(body, "CardSoldierFace", "cards_sprites.png")
    rig.write_skin(scene, body, mesh, skeleton, nodes)
    rig.add_tracks(scene, "rest", nodes, tracks["rest"])
    scene.save(os.path.join(out, "card_model.fbx"))
    entries = []
    for number, name, loop in ((2, "walk", True), (3, "attack", False), (4, "death", False)):
        rig.animation_file(os.path.join(out, "card_%s.fbx" % name), "Card soldier: %s" % name, skeleton,
                           tracks[name], name)
        entries.append({"id": number, "file": "card_%s.fbx" % name, "loop": loop})
    write_json(os.path.join(out, "card.mopra"), {"model": "card_model.fbx", "animations": entries})


def single(out, file_name, comment, model_name, mesh, materials):
    """A file of one mesh model with its materials: [(name, picture)]."""
    scene = fbxtext.Scene(comment=comment)
    model = mesh.write(scene, model_name)
    for name, picture in materials:
        scene.add_material(model, name, picture)
    scene.save(os.path.join(out, file_name))


def head(out, suit, colour):
    m = rig.Mesh()
    m.box((-0.15, 0, -0.14), (0.15, 0.28, 0.14), "skin")
    m.box((-0.09, 0.15, 0.14), (-0.04, 0.2, 0.15), "black")
    m.box((0.04, 0.15, 0.14), (0.09, 0.2, 0.15), "black")
    m.box((-0.17, 0.26, -0.16), (0.17, 0.31, 0.16), colour)
    m.pyramid((-0.14, 0.31, -0.14), (0.14, 0.31, 0.14), (0, 0.5, 0), colour)
    single(out, "%s_head.fbx" % suit, "Head of the %s soldiers: origin at the neck, Y-up" % suit, "Head", m,
           [("%sHead" % suit.capitalize(), rig.PALETTE)])


def axe(out):
    """Handle along +y (forward in the hand), blade edge up along +z."""
    m = rig.Mesh()
    m.box((-0.02, -0.15, -0.02), (0.02, 0.65, 0.02), "wood")
    m.box((-0.012, 0.45, 0.0), (0.012, 0.65, 0.22), "metal")
    m.box((-0.012, 0.48, -0.08), (0.012, 0.62, 0.0), "grey")
    single(out, "axe.fbx", "Axe: handle along +y, blade along +z", "Axe", m, [("Axe", rig.PALETTE)])


def justcard(out):
    """A flat card 0.7 x 1: face (material 1) towards -z, back (material 0) towards +z.

    The game shows faces from above after a half turn about the card's
    length (hand cards turned to z -180 under their (0, 180, 0), bonus
    cards to x -180): the face's picture stands on its head in the file so
    that it reads upright there. Its v runs up from the cell's bottom."""
    m = rig.Mesh()
    x0, x1, y0, y1 = -0.35, 0.35, -0.5, 0.5
    m.quad([(x1, y0, -0.002), (x0, y0, -0.002), (x0, y1, -0.002), (x1, y1, -0.002)], (0, 0, -1),
           [(1, 1), (0, 1), (0, 0), (1, 0)], 1)
    m.quad([(x0, y0, 0.002), (x1, y0, 0.002), (x1, y1, 0.002), (x0, y1, 0.002)], (0, 0, 1),
           [(0, 0), (1, 0), (1, 1), (0, 1)], 0)
    single(out, "justcard.fbx", "A card: back material 0 towards +z, face material 1 towards -z", "Card", m,
           [("JustCardBack", "card_back.png"), ("JustCardFace", "cards_sprites.png")])


def write_json(path, value):
    with open(path, "w", newline="\n") as f:
        f.write(json.dumps(value, indent=2) + "\n")


def main(out):
    os.makedirs(out, exist_ok=True)
    nivra(out)
    minigun(out)
    soldier(out)
    for suit, colour in (("heart", "red"), ("diamond", "orange"), ("spade", "black"), ("club", "green")):
        head(out, suit, colour)
    axe(out)
    justcard(out)


if __name__ == "__main__":
    main(sys.argv[1])
