"""The benchmarks' C floors and probes, built from bench/*.c into a scratch folder."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def build_c_tools(cc, folder, names):
    """Builds bench/NAME.c for each name into folder; the paths by name, or None when one fails."""
    tools = {}
    for name in names:
        tools[name] = os.path.join(folder, name)
        source = os.path.join(HERE, name + ".c")
        if subprocess.run([cc, "-O2", "-o", tools[name], source]).returncode != 0:
            print("%s did not build" % source, file=sys.stderr)
            return None
    return tools
