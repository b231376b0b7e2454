#!/usr/bin/env python3
"""Checks the APK's manifest and resources that no build here packages: the activity survives every
window change a phone, a foldable or a freeform window makes (configChanges), the orientation lock
holds on large screens (appCategory="game"), the launcher icon resolves to drawables that parse,
a release speaks no cleartext and a debug build only to loopback.

  manifest_check.py ANDROID_APP_DIR (android/app)
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

A = "{http://schemas.android.com/apk/res/android}"
CONFIG_CHANGES = {"orientation", "screenSize", "smallestScreenSize", "screenLayout", "keyboardHidden",
                  "keyboard", "navigation", "uiMode", "density"}
LOOPBACK = {"127.0.0.1", "localhost"}


def main(app):
    failures = []

    def check(ok, what):
        print(("ok: " if ok else "FAILED: ") + what)
        if not ok:
            failures.append(what)

    src = os.path.join(app, "src")
    manifest = ET.parse(os.path.join(src, "main", "AndroidManifest.xml")).getroot()
    application = manifest.find("application")
    activity = application.find("activity")
    check(application.get(A + "appCategory") == "game", 'appCategory="game" (the orientation lock on 600 dp and wider)')
    declared = set((activity.get(A + "configChanges") or "").split("|"))
    check(CONFIG_CHANGES <= declared, "configChanges holds " + "|".join(sorted(CONFIG_CHANGES - declared) or ["all"]))
    check("locale" not in declared, "a locale change restarts the activity (texts are chosen at start-up)")

    gradle = open(os.path.join(app, "build.gradle"), encoding="utf-8").read()
    min_sdk = int(re.search(r"^\s*minSdk\s*=?\s*(\d+)", gradle, re.M).group(1))

    def drawables(name, variant="main"):
        res = os.path.join(src, variant, "res")
        found = {}
        for folder in sorted(os.listdir(res)):
            if folder.split("-")[0] in ("drawable", "mipmap"):
                for ext in (".xml", ".png", ".webp"):
                    path = os.path.join(res, folder, name + ext)
                    if os.path.exists(path):
                        found[folder] = path
        return found

    icon = application.get(A + "icon") or ""
    m = re.fullmatch(r"@(drawable|mipmap)/(\w+)", icon)
    check(m is not None, "the application has an icon: " + icon)
    if m:
        found = drawables(m.group(2))
        v26 = {f: p for f, p in found.items() if re.search(r"-v(\d+)", f) and int(re.search(r"-v(\d+)", f).group(1)) >= 26}
        plain = {f: p for f, p in found.items() if f not in v26}
        check(bool(v26) and all(ET.parse(p).getroot().tag == "adaptive-icon" for p in v26.values()),
              "an adaptive icon from Android 8")
        check(min_sdk >= 26 or bool(plain), f"an icon for API {min_sdk}-25 too: {sorted(plain)}")
        # Every drawable the icon names exists and parses.
        todo, seen = list(found.values()), set()
        while todo:
            path = todo.pop()
            if path in seen or not path.endswith(".xml"):
                continue
            seen.add(path)
            root = ET.parse(path).getroot()
            for element in root.iter():
                ref = element.get(A + "drawable")
                if ref:
                    target = drawables(ref.split("/")[-1])
                    check(bool(target), f"{os.path.basename(path)} names {ref}, which exists")
                    todo += target.values()

    config = application.get(A + "networkSecurityConfig") or ""
    check(config == "@xml/network_security_config", "a network security config: " + config)
    for variant, allowed in (("main", set()), ("debug", LOOPBACK)):
        path = os.path.join(src, variant, "res", "xml", "network_security_config.xml")
        if not os.path.exists(path):
            check(False, f"{variant} has its network security config")
            continue
        root = ET.parse(path).getroot()
        base = root.find("base-config")
        check(base is not None and base.get("cleartextTrafficPermitted") == "false",
              f"{variant}: no cleartext by default (on API 24-27 too)")
        clear = set()
        for domain_config in root.iter("domain-config"):
            if domain_config.get("cleartextTrafficPermitted") == "true":
                for domain in domain_config.iter("domain"):
                    clear.add(domain.text.strip())
                    check(domain.get("includeSubdomains") != "true", f"{variant}: {domain.text} without subdomains")
        check(clear == allowed, f"{variant}: cleartext only to {sorted(allowed) or 'nowhere'}: {sorted(clear)}")
    print("all checks passed" if not failures else f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
