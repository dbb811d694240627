// The line input field.
