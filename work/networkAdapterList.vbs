#!/bin/sh
echo placeholder > data/networkAdapterList.dat
