#!/usr/bin/env bash
# Runs two builds of sarvel_batch on the same designs and checks that every file they
# write, their console output and their exit codes are byte-identical.
#   tools/compare_outputs.sh OLD_BATCH NEW_BATCH [WORK_DIR]
# Designs: n = segs = 12, 50, 200; default cut and --zcut 0; each with and without
# --fabrication --gltf. Both builds write into the same folder in turn, so the paths
# they print are the same. Exit code 0 when everything matches, 1 otherwise.
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_BATCH NEW_BATCH [WORK_DIR]" >&2
    exit 2
fi
old_batch=$(realpath "$1")
new_batch=$(realpath "$2")
work=${3:-$(mktemp -d /tmp/compare_outputs.XXXXXX)}
mkdir -p "$work"
work=$(realpath "$work")

# Lines carrying a clock time would differ between runs; none are printed today.
filter_clock() {
    grep -Ev '[0-9]{2}:[0-9]{2}:[0-9]{2}' "$1" || true
}

run_one() {  # run_one BATCH DEST ARGS...
    local batch=$1 dest=$2
    shift 2
    rm -rf "$work/run"
    mkdir -p "$work/run"
    (cd "$work/run" && "$batch" --file "$work/run/x.obj" --yes "$@" >stdout.txt 2>stderr.txt
     echo $? >exit_code.txt)
    for stream in stdout.txt stderr.txt; do
        filter_clock "$work/run/$stream" >"$work/run/$stream.filtered"
        mv "$work/run/$stream.filtered" "$work/run/$stream"
    done
    rm -rf "$dest"
    mkdir -p "$(dirname "$dest")"
    mv "$work/run" "$dest"
}

failures=0
cases=0
for n in 12 50 200; do
    for cut in default 0; do
        for extra in plain fabrication_gltf; do
            args=(--n "$n" --segs "$n")
            [ "$cut" = 0 ] && args+=(--zcut 0)
            [ "$extra" = fabrication_gltf ] && args+=(--fabrication --gltf)
            name="n${n}_cut${cut}_${extra}"
            run_one "$old_batch" "$work/old/$name" "${args[@]}"
            run_one "$new_batch" "$work/new/$name" "${args[@]}"
            cases=$((cases + 1))
            old_list=$(cd "$work/old/$name" && ls -A | sort)
            new_list=$(cd "$work/new/$name" && ls -A | sort)
            case_ok=1
            if [ "$old_list" != "$new_list" ]; then
                echo "DIFFER $name: file lists differ (< only old, > only new); the common files follow"
                diff <(echo "$old_list") <(echo "$new_list")
                case_ok=0
            fi
            count=0
            for f in $old_list; do
                [ -e "$work/new/$name/$f" ] || continue
                count=$((count + 1))
                if ! cmp -s "$work/old/$name/$f" "$work/new/$name/$f"; then
                    echo "DIFFER $name: $f"
                    case_ok=0
                fi
            done
            if [ $case_ok = 1 ]; then
                echo "same   $name ($count files, exit code $(cat "$work/old/$name/exit_code.txt"))"
            else
                failures=$((failures + 1))
            fi
        done
    done
done

if [ $failures = 0 ]; then
    echo "PASS: $cases designs byte-identical (outputs in $work)"
    exit 0
fi
echo "FAIL: $failures of $cases designs differ (outputs in $work)"
exit 1
