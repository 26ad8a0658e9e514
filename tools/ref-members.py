#!/usr/bin/env python3
"""Lists the members of engine/ and client/ headers (outside the generated bindings) that point at
a class derived from ge::Ref, and how each holds it: RefPtr (an owner), WeakRef (an observer),
child (a plain pointer: the holder's own child, kept alive by the node tree) or unheld (a plain
pointer whose line ends in "// not held: <why>": a back-link to the object that holds this one,
a pointer that lives for one call or frame, or an identity key that is never followed).

  tools/ref-members.py [--plain]   one line per member, then the counts per kind and per folder
"""
import os, re, sys, collections
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ONLY_PLAIN = bool({"--plain", "--bare"} & set(sys.argv[1:]))
heads = []  # every source: class bases may be declared in a .cpp
for top in ("engine", "client"):
    for d, _, fs in os.walk(os.path.join(REPO, top)):
        if "/generated" in d: continue
        for f in fs:
            if f.endswith((".h", ".hpp", ".cpp")):
                heads.append(os.path.join(d, f))
def strip_comments(s):
    s = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), s, flags=re.S)
    return re.sub(r"//[^\n]*", "", s)
bases = collections.defaultdict(set)
cls_re = re.compile(r"\b(?:class|struct)\s+(?:GE_DLL\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{")
texts = {}
raw_lines = {}
for h in heads:
    raw = open(h, encoding="utf-8", errors="replace").read()
    raw_lines[h] = raw.split("\n")
    t = strip_comments(raw)
    texts[h] = t
    for m in cls_re.finditer(t):
        for b in m.group(2).split(","):
            b = re.sub(r"\b(public|protected|private|virtual)\b", "", b).strip()
            b = re.sub(r"<.*", "", b).split("::")[-1].strip()
            if b: bases[m.group(1)].add(b)
ref = {"Ref"}
changed = True
while changed:
    changed = False
    for c, bs in bases.items():
        if c not in ref and bs & ref:
            ref.add(c); changed = True
# Members: statements directly inside a class body, found by walking the braces.
mem_re = re.compile(r"^\s*(?:mutable\s+)?(?:const\s+)?((?:\w+::)*(\w+))\s*\*\s*(?:const\s+)?(\w+)\s*(?:\[\w*\])?\s*(?:=\s*(?:nullptr|NULL|0)\s*|\{\s*(?:nullptr)?\s*\}\s*|=\s*\{[^}]*\}\s*)?;")
handle_re = re.compile(r"^\s*(?:mutable\s+)?(?:ge::)?(RefPtr|WeakRef)<\s*(?:const\s+)?((?:\w+::)*(\w+))\s*>\s*(\w+)\s*(?:\[\w*\])?\s*(?:\{\s*\}\s*)?;")
NOT_HELD = re.compile(r"//\s*not held:\s*(.*)$")
out = []
for h in sorted(heads):
    if not h.endswith((".h", ".hpp")): continue
    t = texts[h]
    # find class bodies: stack of (kind, name)
    depth_kinds = []
    last = 0
    for m in re.finditer(r"[{};]", t):
        seg = t[last:m.start()]
        ch = m.group(0)
        if ch == "{":
            cm = re.search(r"\b(class|struct|union)\s+(?:GE_DLL\s+)?(\w+)[^()]*$", seg)
            if cm and "(" not in seg[cm.start():]:
                depth_kinds.append(("class", cm.group(2)))
            elif re.search(r"\bnamespace\b[^()]*$", seg) or re.search(r'extern\s+"C"\s*$', seg):
                depth_kinds.append(("ns", None))
            elif re.search(r"\benum\b", seg):
                depth_kinds.append(("enum", None))
            else:
                depth_kinds.append(("block", None))
            last = m.end()
        elif ch == "}":
            if depth_kinds: depth_kinds.pop()
            last = m.end()
        else:
            stmt = seg + ";"
            if depth_kinds and depth_kinds[-1][0] == "class":
                s = re.sub(r"^\s*(public|protected|private)\s*:", "", stmt.strip())
                s = re.sub(r"^\s*(public|protected|private)\s*:", "", s.strip())
                if s.lstrip().startswith(("static", "using", "typedef", "friend")) or "(" in s:
                    last = m.end(); continue
                lineno = t.count("\n", 0, m.start()) + 1
                rel = os.path.relpath(h, REPO)
                mm = mem_re.match(s)
                hm = handle_re.match(s)
                if mm and mm.group(2) in ref:
                    line = raw_lines[h][lineno - 1] if lineno <= len(raw_lines[h]) else ""
                    why = NOT_HELD.search(line)
                    kind = "unheld" if why else "child"
                    out.append((rel, lineno, depth_kinds[-1][1], mm.group(2), mm.group(3), kind,
                                why.group(1).strip() if why else ""))
                elif hm and hm.group(3) in ref:
                    out.append((rel, lineno, depth_kinds[-1][1], hm.group(3), hm.group(4), hm.group(1), ""))
            last = m.end()
KINDS = ("RefPtr", "WeakRef", "child", "unheld")
for o in out:
    if not ONLY_PLAIN or o[5] in ("child", "unheld"):
        print(("%s:%d\t%s\t%s\t%s\t%s\t%s" % o).rstrip("\t"))
kinds = collections.Counter(o[5] for o in out)
print("members: %d in %d headers; %s" % (len(out), len({o[0] for o in out}),
      ", ".join("%s %d" % (k, kinds[k]) for k in KINDS)))
folders = collections.defaultdict(collections.Counter)
for o in out:
    parts = o[0].split("/")
    folders["/".join(parts[:2])][o[5]] += 1
for f in sorted(folders):
    c = folders[f]
    print("  %-28s RefPtr %3d  WeakRef %3d  child %3d  unheld %3d" % (f, c["RefPtr"], c["WeakRef"], c["child"], c["unheld"]))
