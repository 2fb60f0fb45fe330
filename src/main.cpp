// docbase: turns a folder of UTF-8 texts into a linked document base.
int main() { return 1; }
