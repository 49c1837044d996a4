#!/bin/sh
# Demo print script: records its call instead of printing.
echo "$0 $*" >> druk.log
