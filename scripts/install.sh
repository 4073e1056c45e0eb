#!/usr/bin/env bash
# Installs Orvalent Crossfeed 2 for the current user, or removes what an earlier run installed.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: scripts/install.sh [--build-dir DIR] [--no-build]
       scripts/install.sh --uninstall
       scripts/install.sh --help

Installs Orvalent Crossfeed 2 for the current user; needs no root except for missing build packages.

  ~/.vst3/ZQ_Orvalent Crossfeed 2.vst3                      the VST3 plug-in (an older copy is replaced)
  ~/.local/lib/orvalent-crossfeed-2/                        the standalone program and its manual pages
  ~/.local/bin/orvalent-crossfeed-2                         starts the standalone program
  ~/.local/share/applications/orvalent-crossfeed-2.desktop  the desktop menu entry
  ~/.local/share/icons/hicolor/scalable/apps/orvalent-crossfeed-2.svg   its icon

Every file and folder it creates is listed in ~/.local/share/orvalent-crossfeed-2/installed.txt;
--uninstall removes exactly those and nothing else. Both directions can run again safely.

  --build-dir DIR  take the program and the plug-in from DIR (default: build/ in the repository)
  --no-build       install what DIR holds without building (fails when something is missing)
  --uninstall      remove what an earlier run installed
  --help           show this text

Without --no-build, a Release build is configured where DIR has none and the program and the plug-in
are built when out of date (missing build packages are installed first, as scripts/run.sh does).
EOF
}

repo="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$repo/build"
mode=install
build=1
while (( $# > 0 )); do
    case "$1" in
        --help | -h) usage; exit 0 ;;
        --uninstall) mode=uninstall ;;
        --no-build) build=0 ;;
        --build-dir)
            (( $# >= 2 )) || { echo "install.sh: --build-dir needs a folder" >&2; exit 2; }
            build_dir="$2"
            shift ;;
        *) echo "install.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
    shift
done

if [[ -z "${HOME:-}" || "${HOME:0:1}" != "/" || ! -d "$HOME" ]]; then
    echo "install.sh: HOME must be an existing folder given by its absolute path" >&2
    exit 2
fi
HOME="$(cd "$HOME" && pwd)" # no trailing slash: the paths below compare against it

name="orvalent-crossfeed-2"
bundle_name="ZQ_Orvalent Crossfeed 2.vst3"
program_name="Orvalent Crossfeed 2"
data_dir="$HOME/.local/share/$name"
manifest="$data_dir/installed.txt"

lib_dir="$HOME/.local/lib/$name"
launcher="$HOME/.local/bin/$name"
desktop="$HOME/.local/share/applications/$name.desktop"
icon="$HOME/.local/share/icons/hicolor/scalable/apps/$name.svg"
installed_bundle="$HOME/.vst3/$bundle_name"

# The manifest lists one entry a line: "file PATH", "tree PATH" (a folder copied whole) or "dir PATH" (a
# folder this script created), in creation order; the uninstall goes through it backwards.

uninstall() {
    if [[ ! -f "$manifest" ]]; then
        echo "install.sh: nothing to remove (no $manifest)"
        return 0
    fi
    local entries=() line kind path
    mapfile -t entries < "$manifest"
    rm -f -- "$manifest"
    local i
    for (( i = ${#entries[@]} - 1; i >= 0; i-- )); do
        line="${entries[$i]}"
        kind="${line%% *}"
        path="${line#* }"
        # Only what this script writes: its own files and folders, and empty folders below HOME.
        [[ "$path" == "$HOME/"* && "$path" != *"/.."* ]] || continue
        case "$kind:$path" in
            "file:$lib_dir/$program_name" | "file:$launcher" | "file:$desktop" | "file:$icon") rm -f -- "$path" ;;
            "tree:$installed_bundle" | "tree:$lib_dir/manual") rm -rf -- "$path" ;;
            dir:*) rmdir -- "$path" 2> /dev/null || true ;; # kept when something else lives there now
        esac
    done
    echo "install.sh: removed Orvalent Crossfeed 2 from $HOME"
}

if [[ "$mode" == uninstall ]]; then
    uninstall
    exit 0
fi

#---------------------------------------------------------------------------------------------------
if [[ ! -d "$build_dir" ]]; then
    (( build )) || { echo "install.sh: no build folder $build_dir" >&2; exit 1; }
    mkdir -p "$build_dir"
fi
build_dir="$(cd "$build_dir" && pwd)"
type=Release
[[ -f "$build_dir/CMakeCache.txt" ]] && type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"

if (( build )); then
    cd "$repo"
    # shellcheck source=scripts/common.sh
    source scripts/common.sh
    if [[ -f "$build_dir/CMakeCache.txt" ]]; then
        if [[ "$type" != Release ]]; then
            echo "install.sh: $build_dir is a '$type' build; choose a Release build folder with --build-dir" >&2
            exit 2
        fi
    else
        stage "install packages" install_packages "${ORVALENT_PACKAGES[@]}"
        stage "configure" configure "$build_dir" -DCMAKE_BUILD_TYPE=Release
    fi
    stage "build" cmake --build "$build_dir" -j "$(nproc)" --target OrvalentCrossfeed2_Standalone OrvalentCrossfeed2_VST3
fi

artefacts="$build_dir/plugin/OrvalentCrossfeed2_artefacts/$type"
program="$artefacts/Standalone/$program_name"
bundle="$artefacts/VST3/$bundle_name"
for needed in "$program" "$bundle" "$(dirname "$program")/manual"; do
    [[ -e "$needed" ]] || { echo "install.sh: $needed is missing (build first, or leave out --no-build)" >&2; exit 1; }
done

# What an earlier run created stays listed, so that a second run keeps the folders it made.
declare -A created_dirs=()
if [[ -f "$manifest" ]]; then
    while read -r kind path; do
        [[ "$kind" == dir ]] && created_dirs["$path"]=1
    done < "$manifest"
fi
entries=()

# Creates the folder and each missing parent below HOME, noting those it made.
make_dir() {
    local dir="$1" missing=()
    while [[ "$dir" != "$HOME" && "$dir" != / && ! -d "$dir" ]]; do
        missing=("$dir" "${missing[@]}")
        dir="$(dirname "$dir")"
    done
    local folder
    for folder in "${missing[@]}"; do
        mkdir -- "$folder"
        created_dirs["$folder"]=1
    done
}

note_dirs_of() {
    # Records the created folders on the way to $1, outermost first, before the entry itself.
    local dir="$1" chain=()
    while [[ "$dir" != "$HOME" && "$dir" != / ]]; do
        chain=("$dir" "${chain[@]}")
        dir="$(dirname "$dir")"
    done
    local folder
    for folder in "${chain[@]}"; do
        if [[ -n "${created_dirs[$folder]:-}" && -z "${noted[$folder]:-}" ]]; then
            entries+=("dir $folder")
            noted["$folder"]=1
        fi
    done
}
declare -A noted=()

# Copies a file or folder into place through a temporary name beside it, so a reader never sees half of it.
put() {
    local source="$1" target="$2" kind="$3"
    make_dir "$(dirname "$target")"
    local temporary
    temporary="$(dirname "$target")/.$(basename "$target").installing"
    rm -rf -- "$temporary"
    cp -R -- "$source" "$temporary"
    rm -rf -- "$target"
    mv -- "$temporary" "$target"
    note_dirs_of "$(dirname "$target")"
    entries+=("$kind $target")
}

put "$bundle" "$installed_bundle" tree
put "$(dirname "$program")/manual" "$lib_dir/manual" tree
put "$program" "$lib_dir/$program_name" file
put "$repo/resources/backgrounds/logo_mark.svg" "$icon" file

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The program finds its manual pages beside its own executable, so the launcher starts the real file.
cat > "$work/launcher" <<EOF
#!/bin/sh
exec "$lib_dir/$program_name" "\$@"
EOF
chmod 755 "$work/launcher"
put "$work/launcher" "$launcher" file

cat > "$work/desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Orvalent Crossfeed 2
GenericName=Headphone Crossfeed
Comment=Speaker-like stereo for headphones, with loudness meters and analysis graphs
Exec="$launcher"
Icon=$name
Terminal=false
Categories=AudioVideo;Audio;
Keywords=crossfeed;headphones;stereo;loudness;
StartupWMClass=$program_name
EOF
put "$work/desktop" "$desktop" file

# The manifest's own folder (the uninstall removes the manifest before going through it).
make_dir "$data_dir"
note_dirs_of "$data_dir"
printf '%s\n' "${entries[@]}" > "$manifest.new"
mv -- "$manifest.new" "$manifest"

echo "install.sh: installed Orvalent Crossfeed 2"
echo "  VST3 plug-in:      $HOME/.vst3/$bundle_name"
echo "  standalone:        $launcher"
echo "  desktop entry:     $desktop"
echo "  remove them with:  scripts/install.sh --uninstall"
