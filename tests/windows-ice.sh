#!/usr/bin/env bash
# windows-ice.sh [PACKAGE.msi]: reads the tables of the Windows Installer package (by default the
# one that `cmake --workflow --preset windows` makes) with `msiinfo export` and checks the rules
# of Microsoft's validation (the ICE rules that Orca and deployment tools run) that a package of
# this kind can break, and the entry that "Programs and Features" shows. Each broken rule is
# named on standard error; the status is 1 if any is.
set -euo pipefail
cd "$(dirname "$0")/.."
msi=${1:-$(ls build/windows/data-exercises-*-win64.msi)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each table as its rows alone, tab-separated, in $work/TABLE; a table that the package lacks is
# empty. (msiinfo writes a table's binary values, the Icon table's, as files into the current
# folder, here $work/streams/.)
msi=$(realpath "$msi")
tables=(Component Directory File Registry Shortcut CreateFolder RemoveFile Property Icon
  CustomAction FeatureComponents)
mkdir "$work/streams"
for table in "${tables[@]}"; do
  { (cd "$work/streams" && msiinfo export "$msi" "$table" 2> /dev/null) || true; } |
    tr -d '\r' | tail -n +4 > "$work/$table"
done

cd "$work"
# One awk program over all the tables, each read whole before the rules are checked; the file's
# name tells which table a row is of.
awk -F '\t' '
  FILENAME == "Component" { directory[$1] = $3; attributes[$1] = $4; keypath[$1] = $6 }
  FILENAME == "Directory" { parent[$1] = $2 }
  FILENAME == "File" { file_component[$1] = $2 }
  FILENAME == "Registry" { root[$1] = $2; registry_component[$1] = $6 }
  FILENAME == "Shortcut" { shortcut_dir[$1] = $2; shortcut_component[$1] = $4; target[$1] = $5 }
  FILENAME == "CreateFolder" { create[$2] = create[$2] " " $1 }
  FILENAME == "RemoveFile" { if ($3 == "") removed_dir[$4] = 1 }
  FILENAME == "Property" { property[$1] = $2 }
  FILENAME == "Icon" { icon[$1] = 1 }
  FILENAME == "CustomAction" { if ($2 % 64 == 51) property[$3] = property[$3] $4 }
  FILENAME == "FeatureComponents" { featured[$2] = 1 }
  function fail(rule, text) { print "ice: " rule ": " text > "/dev/stderr"; failed = 1 }
  # Whether the folder is one of the user profile folders that Windows Installer names.
  function profile(folder) {
    return folder ~ /^(AppData|LocalAppData|Desktop|Favorites|MyPictures|NetHood|Personal|PrintHood|ProgramMenu|Recent|SendTo|StartMenu|Startup|Template)Folder$/
  }
  # Whether the folder is in the user profile: one of its folders or inside one.
  function per_user(folder) {
    for (; folder != ""; folder = parent[folder]) if (profile(folder)) return 1
    return 0
  }
  # Whether a registry row writes per-user data: HKCU, or -1 (HKCU or HKLM as the package is
  # installed) in a package that is not per-machine.
  function user_root(r) { return r == 1 || (r == -1 && property["ALLUSERS"] != 1) }
  # The registry row that is the KeyPath of the component c, or "" if its KeyPath is none or a file.
  function key_registry(c) { return int(attributes[c] / 4) % 2 == 1 ? keypath[c] : "" }
  END {
    for (c in directory) {
      # ICE18: a component with no KeyPath lists its folder, its key then, in CreateFolder.
      if (keypath[c] == "" && index(create[c] " ", " " directory[c] " ") == 0)
        fail("ICE18", "component " c " has no KeyPath and does not create its folder " directory[c])
      # ICE38: a component installed into the user profile has an HKCU value as its KeyPath.
      if (per_user(directory[c]) && (key_registry(c) == "" || root[key_registry(c)] != 1))
        fail("ICE38", "component " c " in the user profile has no HKCU registry value as its KeyPath")
      # ICE21: every component belongs to a feature.
      if (!(c in featured)) fail("ICE21", "component " c " is in no feature")
    }
    # ICE43: a component with a non-advertised shortcut has an HKCU value as its KeyPath.
    for (s in shortcut_component) {
      c = shortcut_component[s]
      # (A shortcut is advertised when its target is a feature, not a path.)
      if (target[s] ~ /\[/ && (key_registry(c) == "" || root[key_registry(c)] != 1))
        fail("ICE43", "component " c " of the shortcut " s " has no HKCU registry value as its KeyPath")
    }
    # ICE57: no component mixes per-user and per-machine data, nor keys machine data by HKCU.
    # (Data: its files, folders, shortcuts and registry values.)
    for (f in file_component) data(file_component[f], per_user(directory[file_component[f]]))
    for (s in shortcut_component) data(shortcut_component[s], per_user(shortcut_dir[s]))
    for (r in registry_component) data(registry_component[r], user_root(root[r]))
    for (c in create) {
      n = split(create[c], folders, " ")
      for (i = 1; i <= n; ++i) data(c, per_user(folders[i]))
    }
    for (c in directory) {
      if (user[c] && machine[c]) fail("ICE57", "component " c " holds per-user and per-machine data")
      else if (machine[c] && key_registry(c) != "" && user_root(root[key_registry(c)]))
        fail("ICE57", "component " c " of per-machine data has a per-user KeyPath")
    }
    # ICE64: every folder that the package makes in the user profile is in RemoveFile.
    # (Named there with no file name, it is removed when the package is.)
    for (d in parent)
      if (per_user(d) && !profile(d) && !(d in removed_dir))
        fail("ICE64", "the folder " d " in the user profile is not removed on uninstall")
    # The entry in "Programs and Features": the icon (one of the Icon table), the publisher, a
    # contact, an about link, and no Change button; a property set by a custom action as the
    # package installs counts as set.
    if (!(property["ARPPRODUCTICON"] in icon)) fail("ARP", "no ARPPRODUCTICON in the Icon table")
    for (p in wanted) if (property[p] == "") fail("ARP", "no property " p)
    exit failed
  }
  function data(c, is_user) { if (is_user) user[c] = 1; else machine[c] = 1 }
  BEGIN { split("Manufacturer ARPCONTACT ARPURLINFOABOUT ARPNOMODIFY", names, " ")
          for (i in names) wanted[names[i]] = 1 }
' "${tables[@]}" && status=0 || status=$?
[ "$status" = 0 ] && echo "ice: $(basename "$msi") keeps the validation rules checked"
exit "$status"
