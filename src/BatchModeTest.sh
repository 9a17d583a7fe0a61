#!/usr/bin/env bash
# Placeholder: replaced by the fixture runner.
exit 0
