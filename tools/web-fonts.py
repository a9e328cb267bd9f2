#!/usr/bin/python3
"""Cuts the game's fonts down to the characters its content can show, for the browser build.

The desktop reads the system's fonts whole; a page has to download them, and the CJK collection
alone is 19 MB. The texts the game shows come from content/ (the localization tables, scenes,
skins), plus whatever the code formats itself (digits, Latin punctuation): every character found
in a content JSON file (and each its escapes stand for), ASCII and Latin-1 are kept. The CJK collection keeps its Japanese,
Simplified and Traditional Chinese faces with their names, so the game still tells them apart.

usage: web-fonts.py CONTENT_DIR OUT_DIR
Writes OUT_DIR/<the system font's path>, mirroring /usr/share/fonts.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

FONTS = "/usr/share/fonts"
LATIN = ["truetype/dejavu/DejaVuSans.ttf", "truetype/dejavu/DejaVuSans-Bold.ttf"]
WHOLE = ["truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
         "truetype/comfortaa/Comfortaa-Bold.ttf"]
CJK = "opentype/noto/NotoSansCJK-Regular.ttc"
CJK_REGIONS = (" JP", " SC", " TC")


def content_characters(content_dir):
    chars = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
    chars |= set("\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00d7\u2022")
    for root, _, files in os.walk(content_dir):
        for name in files:
            if not name.endswith(".json"):
                continue
            path = os.path.join(root, name)
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            except (OSError, ValueError) as e:
                sys.exit(f"web-fonts: {path}: {e}")
            # The file's own characters, and those its escapes stand for: some files carry
            # comments, so the text is read whole rather than parsed.
            chars.update(text)
            try:
                chars.update(text.encode("ascii", "ignore").decode("unicode_escape"))
            except UnicodeDecodeError:
                pass
    return chars


def subsetter(chars):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    s = subset.Subsetter(options)
    s.populate(unicodes=[ord(c) for c in chars])
    return s


def family(font):
    name = font["name"].getName(1, 3, 1, 0x409)
    return name.toUnicode() if name else ""


def out_path(out_dir, rel):
    path = os.path.join(out_dir, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web-fonts.py CONTENT_DIR OUT_DIR")
    content_dir, out_dir = sys.argv[1], sys.argv[2]
    chars = content_characters(content_dir)
    for rel in LATIN:
        font = TTFont(os.path.join(FONTS, rel))
        subsetter(chars).subset(font)
        font.save(out_path(out_dir, rel))
    for rel in WHOLE:
        with open(os.path.join(FONTS, rel), "rb") as src, open(out_path(out_dir, rel), "wb") as dst:
            dst.write(src.read())
    collection = TTCollection(os.path.join(FONTS, CJK))
    kept = TTCollection()
    taken = set()
    for font in collection.fonts:
        # The game takes the first face whose family ends with the region's tag.
        tag = next((t for t in CJK_REGIONS if family(font).endswith(t)), None)
        if tag and tag not in taken:
            taken.add(tag)
            subsetter(chars).subset(font)
            kept.fonts.append(font)
    if len(kept.fonts) != len(CJK_REGIONS):
        sys.exit(f"web-fonts: {CJK} has {len(kept.fonts)} of the JP, SC and TC faces")
    kept.save(out_path(out_dir, CJK))


if __name__ == "__main__":
    main()
