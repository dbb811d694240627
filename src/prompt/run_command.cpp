// Run command.
