#!/usr/bin/env python3
"""Writes the order in which the linker lays out the program's functions.

    tools/function_order.py <program> [<order file>]
    tools/function_order.py --check <program> <order file>

Every run maps the program's code in 64 KB blocks as it first touches them, so
the functions that runs execute should sit together rather than among the
thousands that they never call. This runs the program under callgrind for each
subcommand, the MCP server and the usual mistakes, and lists the functions of
the program that ran: those met in the most runs first, then grouped by the
runs that met them, so that one subcommand's own code is one stretch. The
linker reads the list (src/CMakeLists.txt); a name it no longer finds is
skipped, so the list only needs writing again after large changes. --check
(run by ctest as function_order) fails when the program no longer has most of
the listed functions, or when they are not laid out in the listed order.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

MCP_SESSION = "\n".join([
    '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",'
    '"capabilities":{},"clientInfo":{"name":"order","version":"1"}}}',
    '{"jsonrpc":"2.0","method":"notifications/initialized"}',
    '{"jsonrpc":"2.0","id":2,"method":"tools/list"}',
    '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"financial_get_stock_dossier",'
    '"arguments":{"symbol":"DIXON"}}}',
    "",
])

RUNS = [
    (["technicals", "-s", "X"], ""),
    (["technicals", "-s", "RELIANCE"], ""),
    (["analyze", "-s", "DIXON"], ""),
    (["analyze", "-s", "HAL"], ""),
    (["analyze", "-s", "NOPE"], ""),
    *[([command, "-s", "DIXON"], "")
      for command in ("concall", "shell", "mca", "gst", "credit", "insider", "scuttlebutt")],
    (["sme-ipo", "-c", "Acme"], ""),
    (["mf-overlap"], ""),
    (["demo"], ""),
    (["mcp"], MCP_SESSION),
    ([], ""),
    (["help"], ""),
    (["-V"], ""),
    (["analyze"], ""),
]

LINE = re.compile(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$")


def executed_functions(profile, program):
    """Names of the program's functions in one callgrind profile."""
    objects, functions, found = {}, {}, set()
    current_object = None
    with open(profile, errors="replace") as lines:
        for line in lines:
            match = LINE.match(line.rstrip("\n"))
            if not match:
                continue
            kind, ident, name = match.groups()
            table = objects if kind.endswith("ob") else functions
            if name is not None:
                table[ident] = name.split("'")[0]
            if kind == "ob":
                current_object = objects.get(ident)
            elif kind == "fn" and current_object == program:
                found.add(functions[ident])
    return found


def symbol_names(program):
    """Function names by address, for the functions callgrind knows only by address."""
    names = {}
    out = subprocess.run(["nm", program], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            names.setdefault(int(fields[0], 16), fields[2])
    return names


def check(program, order_file):
    """Whether the program holds most of the listed functions, in the listed order."""
    address_of = {name: address for address, name in symbol_names(program).items()}
    with open(order_file) as lines:
        listed = [line.strip() for line in lines if line.strip() and not line.startswith("#")]
    placed = [address_of[name] for name in listed if name in address_of]
    out_of_order = sum(1 for before, after in zip(placed, placed[1:]) if after < before)
    print(f"{len(placed)} of {len(listed)} listed functions are in the program, "
          f"{out_of_order} out of order")
    if len(placed) < 0.9 * len(listed):
        sys.exit(f"the list is out of date: run tools/function_order.py {program} {order_file}")
    # A few share a section in an archive built without one section per function.
    if out_of_order > 0.05 * len(placed):
        sys.exit("the program's functions are not laid out in the listed order: is it linked with lld?")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--check":
        check(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: " + __doc__.strip().splitlines()[2].strip())
    program = os.path.realpath(sys.argv[1])
    by_address = symbol_names(program)
    runs_of = collections.defaultdict(set)
    first_seen = {}
    with tempfile.TemporaryDirectory() as scratch:
        for index, (args, stdin) in enumerate(RUNS):
            profile = os.path.join(scratch, f"callgrind.{index}")
            subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no",
                            f"--callgrind-out-file={profile}", program, *args],
                           input=stdin, text=True, cwd=scratch,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for name in sorted(executed_functions(profile, program)):
                if name.startswith("0x"):
                    name = by_address.get(int(name, 16))
                if name is None or name.startswith("("):
                    continue
                runs_of[name].add(index)
                first_seen.setdefault(name, len(first_seen))
    order = sorted(runs_of, key=lambda name: (-len(runs_of[name]), sorted(runs_of[name]),
                                              first_seen[name]))
    text = "# Written by tools/function_order.py; the linker lays the program's functions out in this order.\n"
    text += "".join(name + "\n" for name in order)
    if len(sys.argv) == 3:
        with open(sys.argv[2], "w") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
