"""A small writer of FBX 7.4 text documents: models, geometry with normals,
UVs and per-polygon materials, materials with textures, skins with clusters
and a bind pose, and animation stacks, layers, curve nodes and curves.

Objects get ids in the order they are added; the text is the same for the
same calls (numbers are written with repr of Python floats).
"""

TICKS_PER_SECOND = 46186158000


def number(value):
    if isinstance(value, int):
        return str(value)
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def array(keyword, values, indent):
    values = list(values)
    body = ",".join(number(v) for v in values)
    return "%s%s: *%d {\n%s\ta: %s\n%s}\n" % (indent, keyword, len(values), indent, body, indent)


def matrix_values(m):
    """16 values of a 4 x 4 matrix given as rows (column vectors), column by column."""
    return [m[r][c] for c in range(4) for r in range(4)]


class Document:
    def __init__(self, comment=""):
        self.comment = comment
        self.objects = []
        self.connections = []
        self.next_id = 1000

    def _new_id(self):
        self.next_id += 1
        return self.next_id

    def _add(self, text):
        self.objects.append(text)

    def connect(self, child, parent, prop=None):
        if prop is None:
            self.connections.append('\tC: "OO",%d,%d\n' % (child, parent))
        else:
            self.connections.append('\tC: "OP",%d,%d, "%s"\n' % (child, parent, prop))

    # Models ------------------------------------------------------------------
    def model(self, name, kind, parent=0, translation=(0, 0, 0), rotation=(0, 0, 0), scaling=(1, 1, 1)):
        """Model "Model::name" of kind "Mesh", "Null" or "LimbNode"; returns its id."""
        mid = self._new_id()
        props = ""
        for label, flags, values in (("Lcl Translation", "A", translation), ("Lcl Rotation", "A", rotation),
                                     ("Lcl Scaling", "A", scaling)):
            props += '\t\t\tP: "%s", "%s", "", "%s",%s\n' % (label, label, flags,
                                                              ",".join(number(v) for v in values))
        self._add('\tModel: %d, "Model::%s", "%s" {\n\t\tVersion: 232\n\t\tProperties70:  {\n%s\t\t}\n'
                  '\t\tShading: T\n\t\tCulling: "CullingOff"\n\t}\n' % (mid, name, kind, props))
        self.connect(mid, parent)
        return mid

    # Geometry ----------------------------------------------------------------
    def geometry(self, name, model, points, polygons, normals, uvs, uv_indices, materials=None):
        """Mesh geometry: points (x, y, z); polygons as lists of point numbers;
        normals one per polygon corner; uvs a list of (u, v) and uv_indices one per
        corner; materials one index per polygon (None: every polygon 0)."""
        gid = self._new_id()
        flat = [c for p in points for c in p]
        indices = []
        for poly in polygons:
            indices += poly[:-1] + [-poly[-1] - 1]
        t = '\tGeometry: %d, "Geometry::%s", "Mesh" {\n' % (gid, name)
        t += array("Vertices", flat, "\t\t")
        t += array("PolygonVertexIndex", indices, "\t\t")
        t += "\t\tGeometryVersion: 124\n"
        t += ('\t\tLayerElementNormal: 0 {\n\t\t\tVersion: 102\n\t\t\tName: ""\n'
              '\t\t\tMappingInformationType: "ByPolygonVertex"\n\t\t\tReferenceInformationType: "Direct"\n')
        t += array("Normals", [c for n in normals for c in n], "\t\t\t") + "\t\t}\n"
        t += ('\t\tLayerElementUV: 0 {\n\t\t\tVersion: 101\n\t\t\tName: "UVMap"\n'
              '\t\t\tMappingInformationType: "ByPolygonVertex"\n\t\t\tReferenceInformationType: "IndexToDirect"\n')
        t += array("UV", [c for uv in uvs for c in uv], "\t\t\t")
        t += array("UVIndex", uv_indices, "\t\t\t") + "\t\t}\n"
        if materials is None:
            t += ('\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tName: ""\n'
                  '\t\t\tMappingInformationType: "AllSame"\n\t\t\tReferenceInformationType: "IndexToDirect"\n')
            t += array("Materials", [0], "\t\t\t") + "\t\t}\n"
        else:
            t += ('\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tName: ""\n'
                  '\t\t\tMappingInformationType: "ByPolygon"\n\t\t\tReferenceInformationType: "IndexToDirect"\n')
            t += array("Materials", materials, "\t\t\t") + "\t\t}\n"
        t += ('\t\tLayer: 0 {\n\t\t\tVersion: 100\n\t\t\tLayerElement:  {\n\t\t\t\tType: "LayerElementNormal"\n'
              '\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t\tLayerElement:  {\n\t\t\t\tType: "LayerElementUV"\n'
              '\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t\tLayerElement:  {\n\t\t\t\tType: "LayerElementMaterial"\n'
              '\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t}\n\t}\n')
        self._add(t)
        self.connect(gid, model)
        return gid

    # Materials ---------------------------------------------------------------
    def material(self, name, model, texture_file):
        """Material "Material::name" on the model, its DiffuseColor from a picture file."""
        mat = self._new_id()
        self._add('\tMaterial: %d, "Material::%s", "" {\n\t\tVersion: 102\n\t\tShadingModel: "phong"\n'
                  '\t\tMultiLayer: 0\n\t\tProperties70:  {\n\t\t\tP: "DiffuseColor", "Color", "", "A",1,1,1\n'
                  '\t\t}\n\t}\n' % (mat, name))
        tex = self._new_id()
        self._add('\tTexture: %d, "Texture::%s", "" {\n\t\tType: "TextureVideoClip"\n\t\tVersion: 202\n'
                  '\t\tTextureName: "Texture::%s"\n\t\tFileName: "%s"\n\t\tRelativeFilename: "%s"\n\t}\n'
                  % (tex, name, name, texture_file, texture_file))
        vid = self._new_id()
        self._add('\tVideo: %d, "Video::%s", "Clip" {\n\t\tType: "Clip"\n\t\tFilename: "%s"\n'
                  '\t\tRelativeFilename: "%s"\n\t}\n' % (vid, name, texture_file, texture_file))
        self.connect(mat, model)
        self.connect(tex, mat, "DiffuseColor")
        self.connect(vid, tex)
        return mat

    # Skins -------------------------------------------------------------------
    def skin(self, name, geometry):
        sid = self._new_id()
        self._add('\tDeformer: %d, "Deformer::%s", "Skin" {\n\t\tVersion: 101\n\t\tLink_DeformAcuracy: 50\n'
                  '\t}\n' % (sid, name))
        self.connect(sid, geometry)
        return sid

    def cluster(self, name, skin, bone, indexes, weights, transform, transform_link):
        cid = self._new_id()
        t = ('\tDeformer: %d, "SubDeformer::%s", "Cluster" {\n\t\tVersion: 100\n\t\tUserData: "", ""\n'
             % (cid, name))
        t += array("Indexes", indexes, "\t\t")
        t += array("Weights", weights, "\t\t")
        t += array("Transform", matrix_values(transform), "\t\t")
        t += array("TransformLink", matrix_values(transform_link), "\t\t") + "\t}\n"
        self._add(t)
        self.connect(cid, skin)
        self.connect(bone, cid)
        return cid

    def bind_pose(self, name, nodes):
        """nodes: list of (model id, global matrix)."""
        pid = self._new_id()
        t = '\tPose: %d, "Pose::%s", "BindPose" {\n\t\tType: "BindPose"\n\t\tVersion: 100\n' % (pid, name)
        t += "\t\tNbPoseNodes: %d\n" % len(nodes)
        for node, m in nodes:
            t += "\t\tPoseNode:  {\n\t\t\tNode: %d\n" % node
            t += array("Matrix", matrix_values(m), "\t\t\t") + "\t\t}\n"
        self._add(t + "\t}\n")
        return pid

    # Animation ---------------------------------------------------------------
    def animation(self, name, channels):
        """One stack with one layer. channels: list of (model id, property,
        {component: [(seconds, value), ...]}) with components "X", "Y", "Z"."""
        stack = self._new_id()
        end = max(k[0] for _, _, comps in channels for keys in comps.values() for k in keys)
        ticks = int(round(end * TICKS_PER_SECOND))
        self._add('\tAnimationStack: %d, "AnimStack::%s", "" {\n\t\tProperties70:  {\n'
                  '\t\t\tP: "LocalStop", "KTime", "Time", "",%d\n\t\t\tP: "ReferenceStop", "KTime", "Time", "",%d\n'
                  '\t\t}\n\t}\n' % (stack, name, ticks, ticks))
        layer = self._new_id()
        self._add('\tAnimationLayer: %d, "AnimLayer::%s", "" {\n\t}\n' % (layer, name))
        self.connect(layer, stack)
        for model, prop, comps in channels:
            node = self._new_id()
            short = {"Lcl Translation": "T", "Lcl Rotation": "R", "Lcl Scaling": "S"}[prop]
            defaults = "".join('\t\t\tP: "d|%s", "Number", "", "A",%s\n' % (c, number(comps[c][0][1]))
                               for c in sorted(comps))
            self._add('\tAnimationCurveNode: %d, "AnimCurveNode::%s", "" {\n\t\tProperties70:  {\n%s\t\t}\n\t}\n'
                      % (node, short, defaults))
            self.connect(node, layer)
            self.connect(node, model, prop)
            for c in sorted(comps):
                self.connect(self._curve(comps[c]), node, "d|" + c)
        return stack

    def _curve(self, keys):
        cid = self._new_id()
        t = '\tAnimationCurve: %d, "AnimCurve::", "" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n' % cid
        t += array("KeyTime", [int(round(s * TICKS_PER_SECOND)) for s, _ in keys], "\t\t")
        t += array("KeyValueFloat", [v for _, v in keys], "\t\t")
        t += array("KeyAttrFlags", [4], "\t\t")
        t += array("KeyAttrDataFloat", [0, 0, 0, 0], "\t\t")
        t += array("KeyAttrRefCount", [len(keys)], "\t\t") + "\t}\n"
        self._add(t)
        return cid

    # Output ------------------------------------------------------------------
    def text(self):
        head = ("; FBX 7.4.0 project file\n; %s\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n"
                "\tFBXVersion: 7400\n\tCreator: \"Mopra data generator\"\n}\n"
                "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
                "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
                "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\n"
                "Documents:  {\n\tCount: 1\n}\nReferences:  {\n}\n" % self.comment)
        return (head + "Objects:  {\n" + "".join(self.objects) + "}\nConnections:  {\n" +
                "".join(self.connections) + "}\nTakes:  {\n\tCurrent: \"\"\n}\n")

    def write(self, path):
        with open(path, "w", newline="\n") as f:
            f.write(self.text())
