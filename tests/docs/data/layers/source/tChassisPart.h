// A header of the chassis layer.
