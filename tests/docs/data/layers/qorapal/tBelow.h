// A header of the platform layer itself.
