#!/usr/bin/env python3
"""The API-level gate: every java.*, javax.* and android.* class and member that the compiled
engine runtime and activity reference is looked up in the tree's table (android/api-levels.txt,
written from the platform's public reference). A reference missing from the table fails, so each
new one is reviewed; one above minSdk (read from android/app/build.gradle) must sit behind an
inline `if (Build.VERSION.SDK_INT >= N)` (or an early return when below N) in the same method.

The class files are compiled here with javac --release 11 (the Gradle build's Java level) against
the stand-ins and read with javap, which ships with the JDK.

  api_level_gate.py --javac J --javap P --table T --gradle G --work W --stubs S SOURCES...
  api_level_gate.py ... --fixtures: SOURCES hold fixture classes whose methods named ok_* must
  pass and bad_* must each be refused (the gate's own test).
"""
import argparse
import os
import re
import subprocess
import sys

GUARD_FIELD = "android/os/Build$VERSION.SDK_INT:I"
RETURNS = {"return", "areturn", "ireturn", "lreturn", "freturn", "dreturn", "athrow"}
DESC_CLASS = re.compile(r"L([^;]+);")


def read_table(path):
    levels, supers = {}, {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        words = text.split()
        try:
            if words[0] == "class":
                levels[words[1]] = int(words[2])
                supers[words[1]] = words[3:]
            else:
                levels[words[0]] = int(words[1])
        except (IndexError, ValueError):
            sys.exit(f"{path}:{number}: not 'class NAME LEVEL [SUPERTYPES]' or 'OWNER.NAME:DESCRIPTOR LEVEL'")
    return levels, supers


def min_sdk(gradle):
    m = re.search(r"^\s*minSdk\s*=?\s*(\d+)", open(gradle, encoding="utf-8").read(), re.M)
    if not m:
        sys.exit(f"no minSdk in {gradle}")
    return int(m.group(1))


class ClassFile:
    def __init__(self):
        self.name = self.super = None
        self.interfaces = []
        self.cp = {}          # index -> (kind, text)
        self.members = set()  # "name:descriptor" declared here
        self.descriptors = []  # (member, descriptor) of declared members
        self.methods = []     # (name, [(offset, opcode, operand)])


def parse_javap(text):
    classes, cur, method, code = [], None, None, None
    for line in text.splitlines():
        if line.startswith("Classfile "):
            cur = ClassFile()
            classes.append(cur)
            method = code = None
            continue
        if cur is None:
            continue
        m = re.match(r"\s+this_class: #\d+\s+// (\S+)", line)
        if m:
            cur.name = m.group(1)
            continue
        m = re.match(r"\s+super_class: #\d+\s+// (\S+)", line)
        if m:
            cur.super = m.group(1)
            continue
        m = re.match(r"^(?:public |private |protected |final |abstract |static |synchronized |interface |class )*"
                     r"(?:class|interface) \S+(?: extends (\S+))?(?: implements (.+))?$", line)
        if m and not line.startswith(" "):
            for group in (m.group(2),):
                if group:
                    cur.interfaces += [t.strip().replace(".", "/") for t in group.split(",")]
            continue
        m = re.match(r"\s+#(\d+) = (\w+)\s+\S+(?:\s+// (.*))?$", line)
        if m and method is None:
            cur.cp[int(m.group(1))] = (m.group(2), (m.group(3) or "").strip())
            continue
        m = re.match(r"^  (\S.*);$", line)
        if m:
            method = m.group(1)
            code = None
            continue
        m = re.match(r"^    descriptor: (\S+)$", line)
        if m and method is not None:
            head = method.split("(")[0].split()
            last = head[-1] if head else ""
            if method.startswith("static {}"):
                name = "<clinit>"
            elif "(" in method and last == cur.name.replace("/", "."):
                name = "<init>"
            else:
                name = last
            cur.members.add(f"{name}:{m.group(1)}")
            cur.descriptors.append((name, m.group(1)))
            code = []
            cur.methods.append((f"{name}{m.group(1)}", code))
            continue
        m = re.match(r"^\s+(\d+): ([a-z_][a-z0-9_]*)\b\s*(.*)$", line)
        if m and code is not None:
            code.append((int(m.group(1)), m.group(2), m.group(3)))
    return classes


def cp_ref(cf, operand):
    m = re.match(r"#(\d+)", operand)
    return cf.cp.get(int(m.group(1))) if m else None


def constant(cf, op, operand):
    if op in ("bipush", "sipush"):
        return int(operand.split()[0])
    m = re.match(r"iconst_(\d)", op)
    if m:
        return int(m.group(1))
    if op in ("ldc", "ldc_w"):
        ref = cp_ref(cf, operand)
        if ref and ref[0] == "Integer":
            return int(ref[1] or 0)
    return None


def guards(cf, code):
    """(start, end, level): offsets in [start, end) run only on level or newer."""
    found = []
    offsets = [c[0] for c in code]
    for i in range(len(code) - 2):
        a, b, br = code[i], code[i + 1], code[i + 2]
        reversed_order = False
        ref = cp_ref(cf, a[2]) if a[1] == "getstatic" else None
        if ref and ref[1] == GUARD_FIELD:
            n = constant(cf, b[1], b[2])
        else:
            ref = cp_ref(cf, b[2]) if b[1] == "getstatic" else None
            if not (ref and ref[1] == GUARD_FIELD):
                continue
            n = constant(cf, a[1], a[2])
            reversed_order = True
        if n is None or not br[2].split() or not br[2].split()[0].isdigit():
            continue
        target = int(br[2].split()[0])
        after = code[i + 3][0] if i + 3 < len(code) else target
        op = br[1]
        if reversed_order:  # N op SDK_INT
            op = {"if_icmpgt": "if_icmplt", "if_icmpge": "if_icmple", "if_icmplt": "if_icmpgt",
                  "if_icmple": "if_icmpge"}.get(op, "")
        if op == "if_icmplt":      # SDK_INT < N jumps over the guarded code
            found.append((after, target, n))
        elif op == "if_icmple":
            found.append((after, target, n + 1))
        elif op in ("if_icmpge", "if_icmpgt"):  # SDK_INT >= N (or > N) jumps to the guarded code
            level = n if op == "if_icmpge" else n + 1
            if target not in offsets:
                continue
            before = code[offsets.index(target) - 1]
            if before[1] in RETURNS:
                found.append((target, 1 << 30, level))
            elif before[1] in ("goto", "goto_w"):
                found.append((target, int(before[2].split()[0]), level))
    return found


def split_member(text):
    # "java/util/Map.computeIfAbsent:(...)..." or with quoted "<init>"
    text = text.replace('"', "")
    owner, rest = text.split(".", 1) if not text.startswith("[") else (text.split(".", 1))
    return owner, rest


class Gate:
    def __init__(self, classes, levels, supers, minimum):
        self.own = {c.name: c for c in classes}
        self.levels, self.supers, self.minimum = levels, supers, minimum
        self.errors, self.checked = [], {}

    def platform_level(self, cls, member, where):
        """The member's level looked up from `cls` through the table's supertypes."""
        seen, todo = set(), [cls]
        while todo:
            c = todo.pop(0)
            if c in seen:
                continue
            seen.add(c)
            key = f"{c}.{member}"
            if key in self.levels:
                return key, self.levels[key]
            todo += self.supers.get(c, [])
        self.errors.append(f"{where}: {cls}.{member} is not in the API table (look its level up and add it)")
        return f"{cls}.{member}", None

    def class_level(self, cls, where):
        if cls.startswith("["):
            cls = cls.lstrip("[")
            if not cls.startswith("L"):
                return None
            cls = cls[1:-1]
        if cls in self.own:
            return None
        if cls not in self.levels:
            self.errors.append(f"{where}: class {cls} is not in the API table (look its level up and add it)")
            return None
        self.checked[cls] = self.levels[cls]
        return self.levels[cls]

    def resolve(self, owner, member, where):
        """Follows our own classes up to the platform class that supplies an inherited member."""
        if owner.startswith("["):
            owner = "java/lang/Object"
        if owner in self.own and member.startswith("<init>"):
            return None  # constructors are not inherited: our own class's
        while owner in self.own:
            cf = self.own[owner]
            if member in cf.members:
                return None
            parents = [cf.super] + cf.interfaces
            platform = [p for p in parents if p and p not in self.own]
            ours = [p for p in parents if p in self.own]
            # A member not declared here comes from the superclass, else from an interface.
            owner = cf.super if cf.super in self.own or not ours else ours[0]
            if owner in self.own:
                continue
            for p in [owner] + platform:
                key, level = self.platform_level_quiet(p, member)
                if level is not None:
                    self.checked[key] = level
                    return level
            break
        key, level = self.platform_level(owner, member, where)
        if level is not None:
            self.checked[key] = level
        return level

    def platform_level_quiet(self, cls, member):
        errors = len(self.errors)
        key, level = self.platform_level(cls, member, "")
        del self.errors[errors:]
        return key, level

    def needed(self, text, where):
        """The level a constant-pool reference needs: its member's and its classes'."""
        kind, ref = text
        need = []
        if kind in ("Methodref", "InterfaceMethodref", "Fieldref"):
            owner, member = split_member(ref)
            need.append(self.resolve(owner, member, where))
            need.append(self.class_level(owner, where))
            need += [self.class_level(c, where) for c in DESC_CLASS.findall(member.split(":", 1)[1])]
        elif kind == "Class":
            need.append(self.class_level(ref.replace('"', ""), where))
        elif kind == "InvokeDynamic":
            need += [self.class_level(c, where) for c in DESC_CLASS.findall(ref[ref.find("("):])]
        return max([n for n in need if n is not None], default=0)

    def run(self):
        for cf in self.own.values():
            used = set()
            for parent in [cf.super] + cf.interfaces:
                level = self.class_level(parent, cf.name) if parent else None
                if level and level > self.minimum:
                    self.errors.append(f"{cf.name}: extends or implements {parent} (API {level}) above minSdk "
                                       f"{self.minimum}: use it in a lambda behind an SDK_INT check")
            for name, desc in cf.descriptors:
                for c in DESC_CLASS.findall(desc):
                    level = self.class_level(c, f"{cf.name}.{name}")
                    if level and level > self.minimum:
                        self.errors.append(f"{cf.name}.{name}{desc}: its signature names {c} (API {level}) "
                                           f"above minSdk {self.minimum}")
            for method, code in cf.methods:
                regions = guards(cf, code)
                where = f"{cf.name}.{method}"
                for offset, op, operand in code:
                    m = re.match(r"#(\d+)", operand)
                    if not m or int(m.group(1)) not in cf.cp:
                        continue
                    index = int(m.group(1))
                    used.add(index)
                    level = self.needed(cf.cp[index], where)
                    if level <= self.minimum:
                        continue
                    guard = max([lv for s, e, lv in regions if s <= offset < e], default=0)
                    if guard < level:
                        self.errors.append(f"{where} at {offset}: {cf.cp[index][1]} needs API {level}, above "
                                           f"minSdk {self.minimum}, and is not behind "
                                           f"`if (Build.VERSION.SDK_INT >= {level})`")
            # References outside code (method handles of lambdas and method references, catch types).
            owners = {split_member(cf.cp[i][1])[0] for i in used
                      if cf.cp[i][0] in ("Methodref", "InterfaceMethodref", "Fieldref")}
            for index, entry in cf.cp.items():
                if index in used or entry[0] not in ("Methodref", "InterfaceMethodref", "Fieldref", "Class"):
                    continue
                if entry[0] == "Class" and entry[1].replace('"', "") in owners:
                    continue  # the owner of a member used in code, checked there
                level = self.needed(entry, cf.name)
                if level > self.minimum:
                    self.errors.append(f"{cf.name}: {entry[1]} (API {level}) is referenced outside a guarded "
                                       f"call (a method reference or catch type): call it directly behind an SDK_INT check")
        return self.errors


def compile_and_read(args, sources, out):
    os.makedirs(out, exist_ok=True)
    found = []
    for root in list(sources) + [args.stubs]:
        for d, _, files in os.walk(root):
            found += [os.path.join(d, f) for f in files if f.endswith(".java")]
    subprocess.run([args.javac, "--release", "11", "-encoding", "UTF-8", "-nowarn", "-d", out] + found, check=True)
    stubs = set()
    for d, _, files in os.walk(args.stubs):
        stubs |= {os.path.relpath(os.path.join(d, f), args.stubs)[:-5] for f in files if f.endswith(".java")}
    ours = []
    for d, _, files in os.walk(out):
        for f in files:
            path = os.path.join(d, f)
            rel = os.path.relpath(path, out)[:-6]
            top = rel.split("$")[0]
            if f.endswith(".class") and top not in stubs:
                ours.append(path)
    text = subprocess.run([args.javap, "-v", "-p"] + sorted(ours), check=True, capture_output=True, text=True).stdout
    return parse_javap(text)


def main():
    p = argparse.ArgumentParser()
    for opt in ("--javac", "--javap", "--table", "--gradle", "--work", "--stubs"):
        p.add_argument(opt, required=True)
    p.add_argument("--fixtures", action="store_true")
    p.add_argument("sources", nargs="+")
    args = p.parse_args()
    levels, supers = read_table(args.table)
    minimum = min_sdk(args.gradle)
    classes = compile_and_read(args, args.sources, args.work)
    gate = Gate(classes, levels, supers, minimum)
    errors = gate.run()
    if args.fixtures:
        failed = 0
        for cf in classes:
            for method, _ in cf.methods:
                name = method.split("(")[0]
                mine = [e for e in errors if f"{cf.name}.{method}" in e]
                if name.startswith("ok_") and mine:
                    failed += 1
                    print(f"FAILED: {name} was refused: {mine}")
                elif name.startswith("bad_") and not mine:
                    failed += 1
                    print(f"FAILED: {name} was let through")
                elif name.startswith(("ok_", "bad_")):
                    print(f"{name}: {'refused: ' + mine[0] if mine else 'passes'}")
        print("the gate refuses and passes what it should" if not failed else f"{failed} fixture(s) wrong")
        return 1 if failed else 0
    above = sorted((lv, k) for k, lv in gate.checked.items() if lv > minimum)
    print(f"minSdk {minimum}: {len(gate.checked)} platform classes and members referenced, "
          f"{len(above)} above minSdk, each behind its SDK_INT check: " + ", ".join(f"{k} ({lv})" for lv, k in above))
    for e in errors:
        print("ERROR: " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
