namespace talvorine {}
