"""`cmake --install` of a build into a staging folder (DESTDIR), as a package build does."""

import os
import subprocess


def stage(cmake, build_dir, destdir, prefix):
    """Installs build_dir for prefix under destdir; raises RuntimeError when the install fails.

    The install writes its manifest into the build folder; a real install's
    manifest there (what an uninstall reads) must survive a test's install."""
    manifest = os.path.join(build_dir, "install_manifest.txt")
    kept = None
    if os.path.exists(manifest):
        with open(manifest, "rb") as f:
            kept = f.read()
    try:
        result = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix],
                                env={**os.environ, "DESTDIR": destdir}, capture_output=True, text=True)
    finally:
        if kept is None:
            if os.path.exists(manifest):
                os.unlink(manifest)
        else:
            with open(manifest, "wb") as f:
                f.write(kept)
    if result.returncode != 0:
        raise RuntimeError("cmake --install failed:\n" + result.stdout + result.stderr)
