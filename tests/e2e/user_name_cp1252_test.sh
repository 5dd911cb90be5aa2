#!/usr/bin/env bash
# A Russian user on a Western European Windows (ANSI code page 1252, which has
# no Cyrillic letters): see user_names.sh.
source "$(dirname "$0")/lib.sh"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
code_page=1252 user=Дмитрий folder=Программы legacy="Café\\naïve.htm"
source "$(dirname "$0")/user_names.sh"
