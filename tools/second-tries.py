#!/usr/bin/env python3
"""Names every test that needed a second try in a ctest log written with
--output-on-failure and --repeat until-pass, each with the reason its first
try failed, one line a test:

    tools/second-tries.py LOG [PREFIX]

A second try keeps a noisy machine from failing the run; this summary keeps
it from hiding a real fault."""

import re
import sys

STATUS = re.compile(r"^\s*(?:\d+/\d+ )?Test\s+#\d+: (\S+) \.*\s*(\*\*\*)?(\S.*?)\s+[\d.]+ sec")
START = re.compile(r"^\s*Start\s+\d+: ")
PY_EXCEPTION = re.compile(r"^\s*(\w+(?:Error|Exception|Exit)|Failed|FAIL): .+")


def reason(output, status):
    """The most telling line of a failed try's output."""
    lines = [line.rstrip() for line in output if line.strip()]
    for line in lines:
        if PY_EXCEPTION.match(line):
            return line.strip()
    for at, line in enumerate(lines):
        if line.endswith(": Failure") and at + 1 < len(lines):
            return "%s: %s" % (line.split(":")[0].split("/")[-1], " ".join(
                part.strip() for part in lines[at + 1:at + 3]))
    if "Timeout" in status:
        return "timed out"
    return lines[-1].strip() if lines else status


def second_tries(log):
    first_failure = {}
    retried = []
    current = None
    for line in log:
        status = STATUS.match(line)
        if status:
            name, failed, what = status.groups()
            current = None
            if failed and name not in first_failure:
                first_failure[name] = (what, [])
                retried.append(name)
                current = first_failure[name][1]
            continue
        if START.match(line):
            current = None
        elif current is not None:
            current.append(line)
    return [(name, reason(first_failure[name][1], first_failure[name][0])) for name in retried]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    prefix = sys.argv[2] + ":" if len(sys.argv) == 3 else ""
    with open(sys.argv[1], errors="replace") as f:
        for name, why in second_tries(f):
            print("%s%s  (first try: %s)" % (prefix, name, why[:240]))


if __name__ == "__main__":
    main()
