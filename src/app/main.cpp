// morlaTessix: entry point. Start-up lives in the app library.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
