#!/usr/bin/env bash
# release_test.sh SOURCE WORK: make release SITE_URL=... on two clean clones
# of SOURCE's commit, in folders of different lengths, one after the other,
# in other time zones, locales and umasks: every file of dist/ is the same byte for
# byte (diffoscope shows how two differ, where it is installed). The first
# release holds every file, its checksums pass, its programs and manual
# pages say the one version, the site's address is where a player looks for
# it, and its page plays and lists its downloads (release_page_test.js).
# Then a commit that changes the Windows read-me alone, built over the
# second clone, changes the Windows files and what names them, and no other;
# and one that sets a later version in CMakeLists.txt makes every file show it.
# Before all that, a bad SITE_URL or a change not committed is refused.
set -euo pipefail

source=$1 work=$2
site=https://example.org/games/hekira-plane/
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The builds share the machine with the other tests.
export JOBS=${JOBS:-8}

commit=$(git -C "$source" rev-parse HEAD)
if [[ -n $(git -C "$source" status --porcelain --untracked-files=no) ]]; then
  echo "note: $source has changes not committed; the releases are of its commit ${commit:0:12}"
fi
version=$(git -C "$source" show "$commit:CMakeLists.txt" | sed -n 's/^project(HekiraPlane VERSION \([0-9.]*\).*/\1/p')
rm -rf "$work"
mkdir -p "$work"
a=$work/a
b=$work/second-clone-in-a-longer-folder
# The second clone's files are its owner's alone (umask 077), as some
# machines make them: no archive may carry a checkout's modes.
git clone -q --no-local "$source" "$a"
(umask 077 && git clone -q --no-local "$source" "$b")
for clone in "$a" "$b"; do
  git -C "$clone" checkout -q --detach "$commit"
done

# Refused before anything is built: an address that is not a plain http(s)
# folder's (it lands in HTML, JSON, C strings and roff), and a checkout with
# changes not committed (they would not be in the source archive).
for bad in "example.org/hekiraplane/" "https://example.org/hekiraplane" "ftp://example.org/" \
  'https://example.org/"><script>x</script>/' "https://exa mple.org/" "https://example.org/a\\b/"; do
  status=0
  said=$(cd "$a" && scripts/release "$bad" 2>&1) || status=$?
  [[ $status -eq 2 && $said == *"SITE_URL '$bad' is not an address"* && ! -e $a/dist && ! -e $a/build-release ]] ||
    fail "SITE_URL '$bad': status $status, '$said', or something was built"
done
echo "# a change" >>"$a/README.md"
status=0
said=$(cd "$a" && scripts/release 2>&1) || status=$?
[[ $status -eq 1 && $said == *"changes not committed"*"README.md"* && ! -e $a/dist ]] ||
  fail "a checkout with a change not committed: status $status, '$said'"
git -C "$a" checkout -q README.md

release() { # FOLDER TZ LOCALE
  (cd "$1" && TZ=$2 LC_ALL=$3 make release SITE_URL="$site" >"$1.log" 2>&1) ||
    fail "make release in $1 failed:" "$(tail -40 "$1.log")"
}
release "$a" UTC C.UTF-8
release "$b" Pacific/Auckland C

# Where two files differ: which, and how (diffoscope, else the first bytes).
differing() { # DIST-A DIST-B: the paths of dist/ that differ or are in one only
  { diff -rq "$1" "$2" || true; } | sed -E "s|^Files $1/(.*) and $2/.* differ$|\1|; s|^Only in $1/?(.*): (.*)|\1/\2 (only in the first)|; s|^Only in $2/?(.*): (.*)|\1/\2 (only in the second)|" |
    sed 's|^/||' | LC_ALL=C sort
}
show_difference() {
  if command -v diffoscope >/dev/null; then
    diffoscope --no-progress --text - --max-text-report-size 6000 "$1" "$2" 2>&1 | head -80 || true
  else
    cmp -l "$1" "$2" | head -10 || true
  fi
}

differ=$(differing "$a/dist" "$b/dist")
if [[ -n $differ ]]; then
  echo "FAIL: two releases of ${commit:0:12} differ in:" >&2
  echo "$differ" >&2
  while read -r file; do
    [[ -f $a/dist/$file && -f $b/dist/$file ]] && show_difference "$a/dist/$file" "$b/dist/$file" >&2
  # The lists made from the others (the checksums, the page's downloads and
  # worker) differ when those do: the others are shown first.
  done < <(grep -v ' (only in' <<<"$differ" |
    awk '{ print (/^(SHA256SUMS|site\/downloads|site\/sw\.js)/ ? 1 : 0), $0 }' | sort -s -k1,1n | cut -d' ' -f2- | head -3)
  exit 1
fi
echo "two releases built apart: $(find "$a/dist" -type f | wc -l) files, every one the same"

# Every file, and the checksums of them all.
deb=hekiraplane_$version-1_amd64.deb
zip=hekiraplane-$version-windows-x86_64.zip
msi=hekiraplane-$version-x64.msi
tarball=hekiraplane-$version-source.tar.gz
dist=$a/dist
for file in "$deb" "$zip" "$msi" "$tarball" RELEASE.md SHA256SUMS site/index.html site/hekiraplane.wasm \
  site/sw.js site/downloads.json "site/downloads/$deb" "site/downloads/$zip" "site/downloads/$msi"; do
  [[ -s $dist/$file ]] || fail "the release has no $file; it has: $(cd "$dist" && find . -type f | sort | paste -sd ' ')"
done
(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails in $dist"
listed=$(cut -c67- "$dist/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
[[ $listed == "$present" ]] || fail "SHA256SUMS does not list every file:" "$(diff <(echo "$listed") <(echo "$present"))"
grep -qF "$commit" "$dist/RELEASE.md" || fail "RELEASE.md does not name the commit $commit"
for file in "$deb" "$zip" "$msi" "$tarball"; do
  grep -qF "\`$file\`" "$dist/RELEASE.md" || fail "RELEASE.md does not say what $file is for"
done

# The source archive is the commit, and says which one it is.
mkdir "$work/unpacked"
tar -xzf "$dist/$tarball" -C "$work/unpacked"
[[ $(cat "$work/unpacked/hekiraplane-$version/packaging/source-commit") == "$commit "* ]] ||
  fail "the source archive's packaging/source-commit does not name $commit"
diff -r --exclude=.git "$a" "$work/unpacked/hekiraplane-$version" -q | grep -v -e "^Only in $a" \
  -e 'packaging/source-commit differ$' && fail "the source archive is not the commit's files"

# One version everywhere: the files' names, the package, the programs, the
# manual pages, the installer (whose upgrade rule replaces any earlier
# version), the read-me, the page; the window's caption keeps the game's own.
# Prints the installer's upgrade code and product code.
one_version() { # DIST VERSION
  local dist=$1 version=$2 deb=hekiraplane_$2-1_amd64.deb zip=hekiraplane-$2-windows-x86_64.zip
  local msi=hekiraplane-$2-x64.msi unpacked=$work/deb-$2 program page properties upgrade_code caption
  for file in "$deb" "$zip" "$msi"; do
    [[ -f $dist/$file ]] || fail "no $file in the release of $version: $(ls "$dist")"
  done
  [[ $(dpkg-deb -f "$dist/$deb" Version) == "$version-1" ]] || fail "the package's version is not $version-1"
  rm -rf "$unpacked"
  dpkg-deb -x "$dist/$deb" "$unpacked"
  for program in hekiraplane hekiraplane-replay; do
    said=$("$unpacked/usr/games/$program" --version)
    grep -qF "$version" <<<"$said" || fail "$program --version does not say $version: $said"
    page=$(zcat "$unpacked/usr/share/man/man6/$program.6.gz")
    head -1 <<<"$page" | grep -qF "\"HekiraPlane $version\"" || fail "$program.6's title line is not of $version: $(head -1 <<<"$page")"
  done
  properties=$(msiinfo export "$dist/$msi" Property)
  grep -qP "^ProductVersion\t$version\.0\r?$" <<<"$properties" || fail "the installer's ProductVersion is not $version.0"
  upgrade_code=$(grep -oP '^UpgradeCode\t\K\S+' <<<"$properties")
  upgrades=$(msiinfo export "$dist/$msi" Upgrade)
  grep -qP "^\Q$upgrade_code\E\t\t$version\.0\t\t\d+\t\tWIX_UPGRADE_DETECTED" <<<"$upgrades" ||
    fail "the installer has no rule replacing earlier versions of $upgrade_code:" "$upgrades"
  readme=$(unzip -p "$dist/$zip" "hekiraplane-$version-windows-x86_64/README.txt")
  head -1 <<<"$readme" | grep -qF "HekiraPlane $version for Windows" || fail "the zip's README.txt is not titled for $version"
  grep -qF "\"version\": \"$version\"" "$dist/site/downloads.json" || fail "the page's downloads are not of $version"
  caption=$(node -e '
    const [site] = process.argv.slice(1);
    const fs = require("fs"), path = require("path");
    const { wrapCore } = require(path.resolve(site, "core.js"));
    require(path.resolve(site, "hekiraplane.js"))({ wasmBinary: fs.readFileSync(path.join(site, "hekiraplane.wasm")) })
      .then((m) => { const core = wrapCore(m); core.start(1); console.log(core.caption()); });' "$dist/site")
  [[ $caption == "HekiraPlane 1.0" ]] || fail "the page's caption in the release of $version is '$caption', not the game's own"
  echo "$upgrade_code $(grep -oP '^ProductCode\t\K\S+' <<<"$properties")"
}
codes=$(one_version "$dist" "$version")
for program in hekiraplane hekiraplane-replay; do
  page=$(zcat "$work/deb-$version/usr/share/man/man6/$program.6.gz")
  grep -qF "${site//-/\\-}" <<<"$page" || fail "$program.6 does not say the game plays at $site"
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l - 2>&1 >/dev/null <<<"$page")
  [[ -z $warnings ]] || fail "man warns of the released $program.6:" "$warnings"
done

# The site's address where a player reads where to play.
readme=$(unzip -p "$dist/$zip" "hekiraplane-$version-windows-x86_64/README.txt")
grep -qF "$site" <<<"$readme" || fail "the zip's README.txt does not name $site"
if grep -q BuiltSite "$source/tools/replay.cpp"; then
  printf '# replay: --seed 9\n3 down space\n4 up space\n20 end\n' >"$work/run.keys"
  link=$("$work/deb-$version/usr/games/hekiraplane-replay" --link "$work/run.keys")
  [[ $link == "$site#run="* ]] || fail "the replay tool's link does not name $site: $link"
else
  echo "note: the replay tool's --link does not take the built site yet"
fi

node "$source/tests/web/release_page_test.js" "$dist/site" "$site" "$dist" "$work" ||
  fail "the released page (above)"

# A change to the Windows read-me alone, committed at the same time as the
# commit it follows, and built over the second release.
(
  cd "$b"
  echo "Have a good flight." >>win/README.txt
  when=$(git log -1 --format=%cI)
  GIT_AUTHOR_DATE=$when GIT_COMMITTER_DATE=$when git -c user.name=test -c user.email=test@example.org \
    commit -q -am "Read-me: one more line"
)
release "$b" UTC C.UTF-8
expected="RELEASE.md
SHA256SUMS
$zip
$msi
$tarball
site/downloads.json
site/downloads/$zip
site/downloads/$msi
site/sw.js"
changed=$(differing "$a/dist" "$b/dist")
[[ $changed == "$(LC_ALL=C sort <<<"$expected")" ]] ||
  fail "a change to the Windows read-me changed other files than it should:" \
    "$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$changed") | grep '^[<>]' | sed 's/^</  unchanged, should change:/; s/^>/  changed, should not:/')"
echo "a change to the Windows read-me changes the zip, the installer, the sources and their lists, and no other file"

# A later version, from CMakeLists.txt alone: every file names it, the
# installer is another product of the same upgrade code, the caption stays.
later="${version%.*}.$((${version#*.} + 1))"
(
  cd "$b"
  sed -i "s/^project(HekiraPlane VERSION $version /project(HekiraPlane VERSION $later /" CMakeLists.txt
  git -c user.name=test -c user.email=test@example.org commit -q -am "Version $later"
)
release "$b" UTC C.UTF-8
later_codes=$(one_version "$b/dist" "$later")
[[ ${later_codes% *} == "${codes% *}" && ${later_codes#* } != "${codes#* }" ]] ||
  fail "the installers of $version and $later (upgrade and product codes): $codes, then $later_codes;" \
    "the same upgrade code and another product code would let the later replace the earlier"
echo "version $later, set in CMakeLists.txt alone, is the one every file of its release shows"
rm -rf "$work"
echo "ok: the release"
