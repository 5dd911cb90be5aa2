#!/usr/bin/env bash
# A Korean user on a Japanese Windows (ANSI code page 932, which has Cyrillic
# but no Hangul): see user_names.sh.
source "$(dirname "$0")/lib.sh"
locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8' || skip "the locale ja_JP.UTF-8 is missing"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
code_page=932 user=민준 folder=프로그램 legacy="機能\\説明.htm"
source "$(dirname "$0")/user_names.sh"
