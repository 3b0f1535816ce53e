"""Prints the id of every test case in the given test modules, one a line (module.Class.test),
so the build can make each case its own ctest entry. A module that does not load is printed
as its bare name: the build then runs it whole, and its error shows in the test's output."""
import sys
import unittest


def main(modules):
    loader = unittest.TestLoader()

    def cases(suite):
        for item in suite:
            if isinstance(item, unittest.TestSuite):
                yield from cases(item)
            else:
                yield item

    for module in modules:
        loader.errors.clear()
        try:
            found = list(cases(loader.loadTestsFromName(module)))
        except Exception:  # a syntax error, say: not an import error, which the loader keeps
            found = None
        if found is None or loader.errors or any(type(case).__name__ == "_FailedTest" for case in found):
            print(module)
            continue
        for case in found:
            print(case.id())


if __name__ == "__main__":
    main(sys.argv[1:])
