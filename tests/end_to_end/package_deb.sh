#!/bin/bash
# The Debian package CPack makes from the build: it holds the program (and the link where
# xscreensaver looks for it), make_addon, the manual pages and xscreensaver's settings panel,
# and depends on the libraries the programs are linked with. Its contents are listed.
# Skipped (77) without Debian's packaging tools.
# Arguments: the executable, the build directory.
set -u
build=$(cd "$2" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/install-dependencies installs dpkg-dev)"
    exit 77
  fi
done
work=$(mktemp -d "$build/package-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
package=$(ls "$work"/glimmerkins_*_*.deb 2>/dev/null | head -n1)
[ -n "$package" ] || { echo "FAIL: cpack made no glimmerkins_*.deb"; exit 1; }
echo "== $(basename "$package")"
dpkg-deb -c "$package" | tee "$work/contents"
dpkg-deb -f "$package" Package Version Architecture Depends Recommends | tee "$work/control"

for path in ./usr/bin/glimmerkins ./usr/bin/make_addon ./usr/share/xscreensaver/config/glimmerkins.xml \
  ./usr/share/man/man6/glimmerkins.6.gz ./usr/share/man/man1/make_addon.1.gz; do
  grep -q " $path\$" "$work/contents" || fail "the package lacks $path"
done
grep -q " ./usr/libexec/xscreensaver/glimmerkins -> ../../bin/glimmerkins\$" "$work/contents" ||
  fail "the package lacks the link where xscreensaver looks for the program"
for library in libc6 libx11-6 libxext6 libpng16-16 libfreetype6 libfontconfig1 libcrypt1 libimagequant0; do
  grep -q "^Depends:.*\b$library\b" "$work/control" || fail "the package does not depend on $library"
done
# The programs in the package run, and say which version they are.
dpkg-deb -x "$package" "$work/root"
version=$(dpkg-deb -f "$package" Version)
[ "$("$work/root/usr/bin/glimmerkins" --version)" = "glimmerkins $version" ] ||
  fail "the packaged program does not report version $version"
"$work/root/usr/bin/make_addon" --help >/dev/null || fail "the packaged make_addon does not run"
zcat "$work/root/usr/share/man/man6/glimmerkins.6.gz" | grep -q '^\.TH GLIMMERKINS 6' ||
  fail "glimmerkins(6) is not a manual page"

[ "$failures" -eq 0 ] && echo "package_deb: all checks passed"
exit $((failures > 0))
