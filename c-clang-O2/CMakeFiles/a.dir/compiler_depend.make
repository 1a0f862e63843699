# Empty compiler generated dependencies file for a.
# This may be replaced when dependencies are built.
