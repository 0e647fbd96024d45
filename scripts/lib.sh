# Shared by the scripts: where the project is, and what a root user needs.
project_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Chromium refuses to run its sandbox as root. Only these scripts, and only
# as root, switch it off for the processes they start; the program never does.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
