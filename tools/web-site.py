#!/usr/bin/env python3
"""Puts the web build's site together in one folder any static server can serve.

  tools/web-site.py --app DIR --icons DIR --out DIR

  --app    where the game's build left holdrun.js, holdrun.wasm and holdrun.data
  --icons  where tools/web-icons.py drew the icons
  --out    the site folder, replaced as a whole

The page's own files come from web/. The texts the page shows itself (the "Web." keys of
content/loc/*.json, in every language) become texts.js. The service worker gets the build's
version, a hash of every other file, and their list, so a new build replaces the old one in the
players' browsers. Last, the sizes: each file raw and compressed, and the game's own three files
against the download budget. Tools/web calls this; it is separate so a page can be tried with
stand-in game files.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE_FILES = ["index.html", "page.js", "style.css", "manifest.webmanifest"]
WORKER = "sw.js"
APP_FILES = ["holdrun.js", "holdrun.wasm", "holdrun.data"]
ICON_FILES = ["icon-192.png", "icon-512.png", "icon-maskable-512.png"]
LANGUAGES = ["English", "Japanese", "Chinese Simplified", "Chinese Traditional"]
TEXT_PREFIX = "Web."
VERSION_PLACEHOLDER = "'@HOLDRUN_VERSION@'"
FILES_PLACEHOLDER = "['@HOLDRUN_FILES@']"
# What the game's code, runtime and data may weigh, compressed, for a phone on a slow network.
BUDGET_BYTES = 5_000_000


class SiteError(Exception):
    pass


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as error:
        raise SiteError(f"{path}: cannot read it ({error.strerror})") from error


def page_texts():
    """The "Web." texts of every language; every language must have each key English has."""
    tables = {}
    for language in LANGUAGES:
        path = os.path.join(ROOT, "content", "loc", f"{language}.json")
        try:
            table = json.loads(read_bytes(path).decode("utf-8"))
        except UnicodeDecodeError as error:
            raise SiteError(f"{path}: not UTF-8 ({error})") from error
        except json.JSONDecodeError as error:
            raise SiteError(f"{path}:{error.lineno}:{error.colno}: {error.msg}") from error
        if not isinstance(table, dict):
            raise SiteError(f"{path}: the table is not a JSON object")
        texts = {}
        for key, value in table.items():
            if not key.startswith(TEXT_PREFIX):
                continue
            if not isinstance(value, str):
                raise SiteError(f"{path}: \"{key}\" is not a text")
            texts[key] = value
        tables[language] = texts
    english = tables["English"]
    if not english:
        raise SiteError(f"{os.path.join(ROOT, 'content', 'loc', 'English.json')}: "
                        f"no \"{TEXT_PREFIX}\" texts for the page")
    for language, texts in tables.items():
        missing = sorted(set(english) - set(texts))
        if missing:
            path = os.path.join(ROOT, "content", "loc", f"{language}.json")
            raise SiteError(f"{path}: the page's texts {', '.join(missing)} are missing")
    return tables


def texts_script(tables):
    body = json.dumps(tables, ensure_ascii=False, indent=1, sort_keys=True)
    return ("// Made by tools/web from content/loc/*.json: the texts the page shows itself.\n"
            f"window.holdrunTexts = {body};\n").encode("utf-8")


def worker_script(template_path, version, files):
    template = read_bytes(template_path).decode("utf-8")
    for placeholder in (VERSION_PLACEHOLDER, FILES_PLACEHOLDER):
        if template.count(placeholder) != 1:
            raise SiteError(f"{template_path}: needs {placeholder} exactly once, "
                            f"found it {template.count(placeholder)} times")
    return (template.replace(VERSION_PLACEHOLDER, json.dumps(version))
            .replace(FILES_PLACEHOLDER, json.dumps(files)).encode("utf-8"))


def assemble(app_dir, icon_dir, out):
    """Returns {name: bytes} of the whole site."""
    site = {}
    for name in PAGE_FILES:
        site[name] = read_bytes(os.path.join(ROOT, "web", name))
    for name in ICON_FILES:
        site[name] = read_bytes(os.path.join(icon_dir, name))
    for name in APP_FILES:
        site[name] = read_bytes(os.path.join(app_dir, name))
    site["texts.js"] = texts_script(page_texts())
    files = sorted(site)
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode("utf-8") + b"\0" + hashlib.sha256(site[name]).digest())
    version = digest.hexdigest()[:16]
    site[WORKER] = worker_script(os.path.join(ROOT, "web", WORKER), version, files)

    staging = out.rstrip("/") + ".new"
    shutil.rmtree(staging, ignore_errors=True)
    os.makedirs(staging)
    for name, data in site.items():
        with open(os.path.join(staging, name), "wb") as f:
            f.write(data)
    shutil.rmtree(out, ignore_errors=True)
    os.rename(staging, out)
    return site, version


def print_sizes(site, version):
    def kib(n):
        return f"{n / 1024:9.1f} KiB"

    print(f"{'file':24} {'raw':>13} {'gzip -9':>13}")
    game_gzip = 0
    total_raw = total_gzip = 0
    for name in sorted(site, key=lambda n: (n not in APP_FILES, n)):
        raw = len(site[name])
        packed = len(gzip.compress(site[name], compresslevel=9, mtime=0))
        total_raw += raw
        total_gzip += packed
        if name in APP_FILES:
            game_gzip += packed
        print(f"{name:24} {kib(raw)} {kib(packed)}")
    print(f"{'all files':24} {kib(total_raw)} {kib(total_gzip)}")
    verdict = "within" if game_gzip <= BUDGET_BYTES else "OVER"
    print(f"the game's js + wasm + data: {game_gzip / 1e6:.2f} MB gzip, {verdict} the "
          f"{BUDGET_BYTES / 1e6:.0f} MB budget")
    print(f"build version {version}")
    return game_gzip <= BUDGET_BYTES


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args(argv[1:])
    try:
        site, version = assemble(options.app, options.icons, options.out)
    except SiteError as error:
        print(f"web-site: {error}", file=sys.stderr)
        return 1
    print(f"== site in {options.out}")
    if not print_sizes(site, version):
        print("web-site: the game's files are over the download budget", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
