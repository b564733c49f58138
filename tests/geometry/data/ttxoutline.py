# Prints the outline of each character's glyph as fontTools reads it from
# the glyf table (components placed): "g code contours", then per contour
# "c points" and one "on x y" line per point in font units, on 1 for a point
# on the curve. Between two off-curve points the TrueType rule puts an
# on-curve point at their middle; it is printed as well. fontfile text
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
glyf = font['glyf']
for ch in sys.argv[2]:
    coordinates, ends, flags = glyf[cmap[ord(ch)]].getCoordinates(glyf)
    print('g', ord(ch), len(ends))
    start = 0
    for end in ends:
        points = [(flags[i] & 1, coordinates[i][0], coordinates[i][1]) for i in range(start, end + 1)]
        start = end + 1
        ring = []
        for i, (on, x, y) in enumerate(points):
            ring.append((on, x, y))
            after = points[(i + 1) % len(points)]
            if not on and not after[0]:
                ring.append((1, (x + after[1]) / 2, (y + after[2]) / 2))
        print('c', len(ring))
        for on, x, y in ring:
            print(on, x, y)
