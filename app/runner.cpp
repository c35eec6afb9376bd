// the command-line runner comes here
