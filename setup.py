"""Builds the extension module zrcam with the project's own CMake build, for
the Python that runs this (sys.executable): configured with the desktop
program and the tests off, and only the zrcam target built. The version is
that of CMakeLists.txt's project()."""
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"^project\(\s*\S+\s+VERSION\s+([0-9.]+)", text, re.M).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DZR_BUILD_GUI=OFF",
                        "-DZR_BUILD_TESTS=OFF", f"-DPython_EXECUTABLE={sys.executable}"],
                       check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "zrcam", "--parallel", "2"],
                       check=True)
        built = next((build / "python").glob("zrcam*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        # The types, as a stub-only package beside the module.
        stubs = target.parent / "zrcam-stubs"
        stubs.mkdir(exist_ok=True)
        shutil.copyfile(ROOT / "python" / "zrcam.pyi", stubs / "__init__.pyi")


setup(
    version=project_version(),
    ext_modules=[Extension("zrcam", sources=[])],
    packages=[],  # the module is the extension alone
    py_modules=[],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
    # Not build/, the CMake build's own folder.
    options={"build": {"build_base": "build-wheel"}},
)
