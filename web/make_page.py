#!/usr/bin/env python3
"""Makes gloop.html: the game's script, its WebAssembly and every resource in one page that
loads nothing else.

The resources go on a diet first: the picture pages are quantised to a palette by pngquant (a
page that pngquant cannot bring to the quality asked keeps its original), the rest goes in as
generated. The WebAssembly and the resources are gzip'd and written as base64 text (the page
unpacks them with the browser's DecompressionStream). Fails when the page weighs more than
--max-bytes.

    make_page.py --js gloop.js --wasm gloop.wasm --resources Resources --pngquant pngquant \\
                 --work DIR --max-bytes 5000000 --out gloop.html
"""
import argparse
import base64
import gzip
import json
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
# What the generator writes that no screen reads.
SKIPPED = {".generated"}
# Quality pngquant is asked for (0-100): the least it may accept and the most it aims at. Below
# the least it gives up on a page, which then goes in unquantised.
QUALITY = "70-95"


def quantised(source, work, pngquant):
    """The picture page `source` quantised into `work` (cached by size and time), or `source`."""
    target = work / (source.parent.parent.name + "-" + source.name)
    stamp = target.with_suffix(".stamp")
    key = f"{source.stat().st_size} {source.stat().st_mtime_ns} {QUALITY}"
    if target.exists() and stamp.exists() and stamp.read_text() == key:
        return target
    done = subprocess.run([pngquant, "--quality=" + QUALITY, "--speed", "1", "--strip", "--skip-if-larger",
                           "--force", "--output", str(target), str(source)], capture_output=True, text=True)
    # 98: larger than the original; 99: below the least quality. Both keep the original.
    if done.returncode in (98, 99):
        shutil.copyfile(source, target)
    elif done.returncode != 0:
        sys.exit(f"make_page.py: pngquant failed on {source}: {done.stderr.strip()}")
    stamp.write_text(key)
    return target


def pack(resources, work, pngquant):
    """(index, bytes): every resource file, the picture pages quantised."""
    index, blob = {}, bytearray()
    for path in sorted(p for p in resources.rglob("*") if p.is_file()):
        name = path.relative_to(resources).as_posix()
        if name in SKIPPED:
            continue
        if path.suffix == ".png" and path.parent.name == "pages":
            path = quantised(path, work, pngquant)
        data = path.read_bytes()
        index[name] = [len(blob), len(data)]
        blob += data
    return index, bytes(blob)


def text_of(data):
    return base64.b64encode(gzip.compress(data, compresslevel=9, mtime=0)).decode("ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for flag in ("--js", "--wasm", "--resources", "--pngquant", "--work", "--out"):
        parser.add_argument(flag, required=True)
    parser.add_argument("--max-bytes", type=int, required=True)
    args = parser.parse_args()
    resources = Path(args.resources)
    if not (resources / "config").is_dir():
        sys.exit(f"make_page.py: {resources} holds no generated resources")
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)

    index, blob = pack(resources, work, args.pngquant)
    glue = Path(args.js).read_text()
    if "</script" in glue.lower():
        sys.exit("make_page.py: the script holds </script and cannot be put inside the page")
    parts = {
        "@WASM@": text_of(Path(args.wasm).read_bytes()),
        "@RESOURCES@": text_of(blob),
        "@INDEX@": json.dumps(index, separators=(",", ":")).replace("</", "<\\/"),
        "@GLUE@": glue,
    }
    page = (HERE / "page.html").read_text()
    for key, value in parts.items():
        page = page.replace(key, value, 1)
    out = Path(args.out)
    data = page.encode("utf-8")
    if len(data) > args.max_bytes:
        sys.exit(f"make_page.py: {out.name} would weigh {len(data)} bytes, over the limit of {args.max_bytes}")
    out.write_bytes(data)
    pages = sum(length for name, (_, length) in index.items() if "/pages/" in name)
    print(f"make_page.py: {out} {len(data)} bytes (WebAssembly {len(parts['@WASM@'])} as text, "
          f"resources {len(blob)} raw of which picture pages {pages}, {len(parts['@RESOURCES@'])} as text, "
          f"script {len(glue)})")


if __name__ == "__main__":
    main()
