#!/usr/bin/env python3
"""Packs the skin archive: the layout files of the skin folder and the drawn
pictures, deflated, in a stable order with fixed times (same input, same
bytes).

    pack_skin.py OUT.dat SKIN_DIR IMAGE_DIR
"""
import os
import sys
import zipfile


def entries(skin_dir, image_dir):
    found = {}
    for name in os.listdir(skin_dir):
        if name.lower().endswith('.xml'):
            found[name] = os.path.join(skin_dir, name)
    for root, _, files in os.walk(image_dir):
        for name in files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, image_dir).replace(os.sep, '/')
            found[rel] = path
    return sorted(found.items())


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    out, skin_dir, image_dir = argv[1:]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    tmp = out + '.tmp'
    with zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as z:
        for rel, path in entries(skin_dir, image_dir):
            info = zipfile.ZipInfo(rel, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, 'rb') as f:
                z.writestr(info, f.read())
    os.replace(tmp, out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
