#!/usr/bin/env python3
"""Checks that R8's keep rules name every host-activity method the native side calls by name.

libgloop.so looks the host's methods up with GetMethodID/GetStaticMethodID (jni/JniHost.cpp);
nothing in Java calls most of them, so a release build's shrinker would drop or rename any that a
keep rule misses, and the call would then fail on the phone only. Exit code 1 lists what is missing.

usage: keep_rules_check.py <JniHost.cpp> <proguard-rules.pro> <host class, e.g. com/gloop/hoops/GloopActivity>
"""
import re
import sys

JNI_TYPES = {"V": "void", "Z": "boolean", "B": "byte", "C": "char", "S": "short", "I": "int",
             "J": "long", "F": "float", "D": "double"}


def java_types(signature):
    """'(ILjava/lang/String;)V' -> (['int', 'java.lang.String'], 'void')."""
    types, i = [], 0
    while i < len(signature):
        c = signature[i]
        if c in "()":
            i += 1
            continue
        dims = 0
        while signature[i] == "[":
            dims, i = dims + 1, i + 1
        if signature[i] == "L":
            end = signature.index(";", i)
            name, i = signature[i + 1:end].replace("/", "."), end + 1
        else:
            name, i = JNI_TYPES[signature[i]], i + 1
        types.append(name + "[]" * dims)
    return types[:-1], types[-1]


def called_methods(source):
    """(static, return type, name, parameter types) of every host method the bridge calls."""
    calls = set()
    for kind, method, signature in re.findall(r'callHost(Static)?\(\s*"[^"]*",\s*"(\w+)",\s*"([^"]*)"', source):
        params, result = java_types(signature)
        calls.add((bool(kind), result, method, tuple(params)))
    for method in re.findall(r'callHostStaticText\(\s*"[^"]*",\s*"(\w+)"\s*\)', source):
        calls.add((True, "java.lang.String", method, ()))
    return calls


def kept_methods(rules, java_class):
    """The members kept by `-keep class <java_class> { ... }` blocks."""
    kept = set()
    for body in re.findall(r"-keep\w*\s+class\s+" + re.escape(java_class) + r"\s*\{([^}]*)\}", rules):
        for line in body.splitlines():
            line = line.split("#")[0].strip()
            m = re.match(r"(?:public\s+)?(static\s+)?([\w.\[\]]+)\s+(\w+)\s*\(([^)]*)\)\s*;", line)
            if m:
                params = tuple(p.strip() for p in m.group(4).split(",") if p.strip())
                kept.add((bool(m.group(1)), m.group(2), m.group(3), params))
    return kept


def main():
    source_path, rules_path, host_class = sys.argv[1:4]
    with open(source_path, encoding="utf-8") as f:
        calls = called_methods(f.read())
    with open(rules_path, encoding="utf-8") as f:
        kept = kept_methods(f.read(), host_class.replace("/", "."))
    if not calls:
        print(f"no host calls found in {source_path}: the pattern no longer matches the bridge")
        return 1
    missing = sorted(calls - kept)
    for static, result, name, params in missing:
        print(f"{rules_path}: no keep rule for {'static ' if static else ''}{result} {name}({', '.join(params)})")
    print(f"{len(calls)} host methods called from native, {len(missing)} not kept")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
