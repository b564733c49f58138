#!/usr/bin/env python3
"""Writes the skin and animation seeds of the entity FBX reader's fuzz
target: the generated skinned model and broken forms of it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbxtext  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out = os.path.join(root, "fuzz/corpus/entity_fbx")
text = fbxtext.skinned_test_scene().write()


def cut(after):
    return text[: text.index(after) + len(after)]


seeds = {
    "skinned": text,
    "skinned-crlf": text.replace("\n", "\r\n"),
    "skin-indexes-past-points": text.replace("a: 4,5\n", "a: 4,99999,-3\n"),
    "skin-short-weights": text.replace("a: 1,1\n", "a: 1\n"),
    "skin-short-transform": text.replace("a: 1,0,0,0,0,1,0,0,0,0,1,0,0,-1,0,1", "a: 1,0,0"),
    "curve-refcount-past-keys": text.replace("KeyAttrRefCount: *1 {\n\t\t\ta: 2", "KeyAttrRefCount: *2 {\n\t\t\ta: 9,-4"),
    "curve-no-keys": text.replace("KeyTime: *2 {\n\t\t\ta: 0,46186158000", "KeyTime: *0 {\n\t\t\ta: "),
    "curve-cubic-user": text.replace("KeyAttrFlags: *1 {\n\t\t\ta: 4", "KeyAttrFlags: *1 {\n\t\t\ta: 16778248"),
    "curve-huge-count": text.replace("KeyValueFloat: *2", "KeyValueFloat: *4000000000"),
    "truncated-in-pose": cut("PoseNode:  {\n\t\t\tNode: 1002\n"),
    "truncated-in-curve": cut("KeyAttrDataFloat: *4 {\n"),
    "cluster-cycle": text.replace('\tC: "OO",1007,1005\n', '\tC: "OO",1007,1005\n\tC: "OO",1005,1007\n\tC: "OO",1006,1006\n'),
}
for name, data in seeds.items():
    with open(os.path.join(out, name + ".fbx"), "w", newline="") as f:
        f.write(data)
