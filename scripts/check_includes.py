#!/usr/bin/env python3
"""Checks that project includes run one way: no header reaches itself through its includes.

Include paths are resolved against the repository root and each library directory, as the
build does. Prints every cycle found and exits 1 if there is one."""
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
files = subprocess.run(["git", "ls-files", "*.hpp", "*.h", "*.cpp"], cwd=root,
                       capture_output=True, text=True, check=True).stdout.split()
libdirs = sorted({f.split("/")[0] for f in files if "/" in f})
include_re = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def resolve(inc):
    for base in [""] + [d + "/" for d in libdirs]:
        if os.path.isfile(os.path.join(root, base + inc)):
            return base + inc
    return None


graph = {}
for f in files:
    with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
        graph[f] = [r for r in (resolve(i) for i in include_re.findall(fh.read())) if r]

cycles = []
state = {}


def visit(node, stack):
    state[node] = 1
    stack.append(node)
    for nxt in graph.get(node, []):
        if state.get(nxt) == 1:
            cycles.append(stack[stack.index(nxt):] + [nxt])
        elif nxt not in state:
            visit(nxt, stack)
    stack.pop()
    state[node] = 2


for f in sorted(graph):
    if f not in state:
        visit(f, [])
for c in cycles:
    print("include cycle: " + " -> ".join(c))
sys.exit(1 if cycles else 0)
