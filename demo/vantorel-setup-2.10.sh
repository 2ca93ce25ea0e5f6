#!/bin/sh
# Demo installer: what the update window downloads, checks and starts. It installs nothing.
echo "Vantorel 2.10 demo installer: nothing to install."
