# Prints "code advance lsb" per character, "v ascent descent linegap" and
# "k c1 c2 value" of GPOS pair kerning (x advance of the first glyph), read
# with fontTools as ttx dumps them: fontfile text pairs...
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
hmtx = font['hmtx']
for ch in sys.argv[2]:
    if ord(ch) in cmap:
        adv, lsb = hmtx[cmap[ord(ch)]]
        print(ord(ch), adv, lsb)
hhea = font['hhea']
print('v', hhea.ascent, hhea.descent, hhea.lineGap)


def pair_value(g1, g2):
    if 'GPOS' not in font:
        return 0
    for lookup in font['GPOS'].table.LookupList.Lookup:
        if lookup.LookupType != 2:
            continue
        for sub in lookup.SubTable:
            if sub.ValueFormat1 != 4 or sub.ValueFormat2 != 0:
                continue
            if g1 not in sub.Coverage.glyphs:
                continue
            if sub.Format == 1:
                pairs = sub.PairSet[sub.Coverage.glyphs.index(g1)].PairValueRecord
                for record in pairs:
                    if record.SecondGlyph == g2:
                        return record.Value1.XAdvance
            else:
                c1 = sub.ClassDef1.classDefs.get(g1, 0)
                c2 = sub.ClassDef2.classDefs.get(g2, 0)
                return sub.Class1Record[c1].Class2Record[c2].Value1.XAdvance
    return 0


for pair in sys.argv[3:]:
    print('k', ord(pair[0]), ord(pair[1]), pair_value(cmap[ord(pair[0])], cmap[ord(pair[1])]))
