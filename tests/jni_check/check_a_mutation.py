#!/usr/bin/env python3
"""Runs the JNI check on a copy of the tree with one hand-made mismatch: the check must fail and
name it. usage: check_a_mutation.py <mutation> <work folder> <the check> <source root> <check arguments>...
(without --java-sources and --keep-rules, which point at the copy)."""
import os
import shutil
import subprocess
import sys

# name: (part copied, file in it, text replaced, replacement, what the check must say)
MUTATIONS = {
    # Renamed wherever Java names it, so that the app still compiles.
    "rename_native": ("java", "*", "nativeKeyDown", "nativeKeyPressed", "nativeKeyPressed(I)Z has no implementation"),
    "change_descriptor": ("native", "android_asset_source.cpp", '"(Ljava/lang/String;)[B"',
                          '"(Ljava/lang/String;)[I"', "StageAssets.read(Ljava/lang/String;)[I not found"),
    "change_native_type": ("native", "renderer_natives.cpp", "jclass, jint keyCode", "jclass, jfloat keyCode",
                           "nativeKeyDown(I)Z is defined as jboolean(jfloat)"),
    "drop_keep_rule": ("rules", "proguard-rules.pro", "    public void showBanner();\n", "",
                       "GloopActivity.showBanner()V is looked up by name but no keep rule keeps it"),
}


def main():
    name, work, check, root = sys.argv[1:5]
    args = sys.argv[5:]
    part, relative, old, new, expected = MUTATIONS[name]
    places = {"java": os.path.join(root, "android/app/src/main/java"),
              "native": os.path.join(root, "engine/src/platform/android"),
              "rules": os.path.join(root, "android/app/proguard-rules.pro")}
    shutil.rmtree(work, ignore_errors=True)
    copy = os.path.join(work, part)
    if part == "rules":
        os.makedirs(work)
        shutil.copy(places[part], copy)
        target = copy
    else:
        shutil.copytree(places[part], copy)
        target = os.path.join(copy, relative)
    targets = [target] if relative != "*" else [
        os.path.join(d, f) for d, _, fs in os.walk(copy) for f in fs if f.endswith(".java")]
    applied = False
    for path in targets:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        applied |= old in text
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))
    if not applied:
        sys.exit("the mutation does not apply: %r is not in %s" % (old, relative))
    args = [copy if a == places["native"] and part == "native" else a for a in args]
    run = subprocess.run([sys.executable, check] + args + [
        "--java-sources", copy if part == "java" else places["java"],
        "--keep-rules", copy if part == "rules" else places["rules"]], capture_output=True, text=True)
    print(run.stdout + run.stderr)
    if run.returncode == 0:
        sys.exit("the check passed a tree whose %s was changed (%s)" % (relative, name))
    if expected not in run.stdout:
        sys.exit("the check failed without naming the mismatch: %r" % expected)
    print("caught: " + expected)


if __name__ == "__main__":
    main()
