#!/usr/bin/env bash
# Opens every language's help page in a real browser (headless Chromium) and
# fails on what a reader would stumble over:
#   - an image that is missing or that the browser cannot show,
#   - a link to a place in the page that does not exist ("#id" without that
#     id), a link to a file that does not exist, or to an id missing there,
#   - a page wider than a laptop screen (it scrolls sideways in a window
#     1366 pixels wide),
#   - Chinese text broken over two lines in the page's source (the browser
#     shows a space there).
# It keeps a picture of each whole page (help-LANG.png) and of its FAQ page
# (help-LANG-faq.png, cut from the page's by ImageMagick's convert) in OUT.
#
#   help-in-browser.sh [--expect FAULTS] HELP OUT
#
# HELP holds one folder per language, each with index.html and perhaps
# faq.html. With --expect, the run passes only when the faults found are
# exactly the lines of the file FAULTS (the check of the checker).
# Exit status: 0 passed, 1 failed, 77 skipped (no Chromium on a developer's
# machine; in CI a missing browser fails).
set -uo pipefail

expect=""
if [ "${1:-}" = "--expect" ]; then
    expect=$2
    shift 2
fi
out=${2:-${VX_ARTEFACTS:-}}
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$out" ]; then
    echo "usage: $0 [--expect FAULTS] HELP [OUT, else \$VX_ARTEFACTS]" >&2
    exit 2
fi
help=$(cd "$1" && pwd) || exit 2
width=1366
# The highest window for the whole page's picture.
tall=16000

chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then
    if [ -n "${CI:-}" ]; then
        echo "FAIL: chromium is not installed (scripts/setup --test installs it)" >&2
        exit 1
    fi
    echo "SKIP: chromium is not installed (scripts/setup --test installs it)"
    exit 77
fi

mkdir -p "$out"
tmp=$(mktemp -d /tmp/vx-help-browser-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home"
faults="$tmp/faults"
: >"$faults"

fault() { echo "$*" >>"$faults"; }

# Runs the browser headless on a fresh profile; its own chatter goes to a
# log, shown when a run fails. A loaded machine may take a while.
browse() {
    local status=0
    HOME="$tmp/home" timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
        --user-data-dir="$tmp/profile" --hide-scrollbars "$@" 2>"$tmp/chromium.log" || status=$?
    if [ $status -ne 0 ]; then
        echo "chromium $* ended with status $status:" >&2
        grep -v -E 'dbus|bus\.cc' "$tmp/chromium.log" | tail -n 5 >&2
    fi
    return 0
}

file_url() { # PATH: a file: URL of an absolute path
    printf 'file://%s' "$(sed -e 's/%/%25/g' -e 's/ /%20/g' -e 's/#/%23/g' -e 's/?/%3F/g' <<<"$1")"
}

# What the page in the browser reports once loaded (written into the page
# as a <pre> that --dump-dom shows): its width, the window's width and the
# height of its content, each image that did not load, each "#id" link
# without that id and where each id is.
probe_script='<script>
window.addEventListener("load", function () {
  var lines = [], body = document.body;
  var bottom = body.getBoundingClientRect().bottom + parseFloat(getComputedStyle(body).marginBottom);
  lines.push("size " + document.documentElement.scrollWidth + " " + window.innerWidth + " " + Math.ceil(bottom));
  for (var i = 0; i < document.images.length; ++i) {
    var img = document.images[i];
    if (! img.complete || img.naturalWidth === 0) lines.push("image " + img.getAttribute("src"));
  }
  var links = document.querySelectorAll("a[href^=\"#\"]");
  for (var j = 0; j < links.length; ++j) {
    var href = links[j].getAttribute("href");
    if (href.length > 1 && ! document.getElementById(decodeURIComponent(href.slice(1)))) lines.push("anchor " + href);
  }
  var places = document.querySelectorAll("[id]");
  for (var k = 0; k < places.length; ++k)
    lines.push("place " + places[k].id + " " + Math.floor(places[k].getBoundingClientRect().top + window.scrollY));
  var pre = document.createElement("pre");
  pre.id = "vx-probe";
  pre.textContent = lines.join("\n");
  body.appendChild(pre);
});
</script>'

# Links to other files (href, src, and a refresh's url), checked without
# the browser: the file exists and so does the id after "#".
check_file_links() { # PAGE NAME
    local page=$1 name=$2 dir target path id
    dir=$(dirname "$page")
    grep -o -E '(href|src)="[^"]*"|url=[^">]*' "$page" | sed -E 's/^(href|src)="//; s/^url=//; s/"$//' |
    while IFS= read -r target; do
        case "$target" in
            "" | \#* | http:* | https:* | mailto:* | data:*) continue ;;
        esac
        path=${target%%#*}
        if [ ! -e "$dir/$path" ]; then
            # Images are reported by the browser below.
            grep -q "src=\"$target\"" "$page" || fault "$name: link to a missing file: $target"
            continue
        fi
        if [ "$path" != "$target" ]; then
            id=${target#*#}
            grep -q "id=\"$id\"" "$dir/$path" || fault "$name: link to a missing place: $target"
        fi
    done
}

# Chinese text broken over two lines: browsers show the line break as a
# space between the two characters.
check_chinese_breaks() { # PAGE NAME
    perl -CSD -0777 -ne 'while (/(\p{Han}|\p{InCJKSymbolsAndPunctuation}|\p{InHalfwidthAndFullwidthForms})\n(\p{Han})/g) { print "$1$2\n" }' "$1" |
    while IFS= read -r pair; do
        fault "$2: a line break between Chinese characters shows as a space: $pair"
    done
}

languages=()
for page in "$help"/*/index.html; do
    [ -f "$page" ] && languages+=("$(basename "$(dirname "$page")")")
done
[ ${#languages[@]} -gt 0 ] || { echo "FAIL: no help pages in $help" >&2; exit 1; }

for language in "${languages[@]}"; do
    page="$help/$language/index.html"
    name="$language/index.html"
    check_file_links "$page" "$name"
    check_chinese_breaks "$page" "$name"

    # The page as the browser shows it, measured and searched from inside.
    probe="$tmp/probe-$language.html"
    sed "s|<head>|<head><base href=\"$(file_url "$help/$language/")\">|" "$page" >"$probe"
    printf '%s\n' "$probe_script" >>"$probe"
    report=$(browse --window-size=$width,800 --virtual-time-budget=5000 --dump-dom "$(file_url "$probe")" |
             sed -n '/<pre id="vx-probe">/,/<\/pre>/p' | sed -e 's/<[^>]*>//g' -e 's/&amp;/\&/g')
    if ! grep -q '^size ' <<<"$report"; then
        fault "$name: the browser did not load the page"
        continue
    fi

    read -r _ page_width view_width page_height < <(grep '^size ' <<<"$report")
    [ "$page_width" -le "$view_width" ] && [ "$view_width" -le $width ] ||
        fault "$name: the page is $page_width pixels wide in a window $view_width pixels wide"
    while read -r kind target _; do
        case "$kind" in
            image)
                if [ -e "$help/$language/${target%%#*}" ]; then
                    fault "$name: the browser could not show the image $target"
                else
                    fault "$name: missing image: $target"
                fi ;;
            anchor) fault "$name: link to a missing place: $target" ;;
        esac
    done <<<"$report"

    # The whole page in one picture: a window as high as the page.
    [ "$page_height" -le $tall ] || echo "note: $name is $page_height pixels high; its picture shows the first $tall"
    [ "$page_height" -le $tall ] || page_height=$tall
    shot="$out/help-$language.png"
    rm -f "$shot"
    browse --window-size=$width,"$page_height" --virtual-time-budget=5000 --screenshot="$shot" "$(file_url "$page")" >/dev/null
    [ -s "$shot" ] || fault "$name: no picture of the page was taken"

    # The FAQ page leads on to its place in the page (a refresh to
    # "index.html#faq", checked with the links above). Its picture is that
    # place as a window of a laptop's height shows it, cut from the page's.
    faq="$help/$language/faq.html"
    [ -f "$faq" ] || continue
    check_file_links "$faq" "$language/faq.html"
    target=$(grep -o -m1 'url=[^">]*' "$faq" | sed 's/^url=//')
    top=$(awk -v id="${target#*#}" '$1 == "place" && $2 == id { print $3; exit }' <<<"$report")
    faq_shot="$out/help-$language-faq.png"
    rm -f "$faq_shot"
    if [ "${target%%#*}" = index.html ] && [ -n "$top" ] && [ -s "$shot" ]; then
        convert "$shot" -crop "${width}x800+0+$top" +repage "$faq_shot" || fault "$language/faq.html: no picture was cut"
    fi
done

if [ -n "$expect" ]; then
    if diff -u <(sort -u "$expect") <(sort -u "$faults"); then
        echo "PASS: exactly the expected faults were found"
        exit 0
    fi
    echo "FAIL: the faults found differ from $expect (above: - expected, + found)" >&2
    exit 1
fi

if [ -s "$faults" ]; then
    echo "FAIL: the help pages in $help have faults:" >&2
    sort -u "$faults" | sed 's/^/  /' >&2
    exit 1
fi
echo "PASS: ${languages[*]}: every image shown, every link leads somewhere, no page wider than $width pixels"
echo "pictures: $(cd "$out" && ls help-*.png | tr '\n' ' ')"
