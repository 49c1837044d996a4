// The probe of check-comments.py (the test header_comments_probe): every
// routine but bare has its comment.
#pragma once

namespace probe {

// Says what above does.
int above(int n);
int grouped(int n);
int trailing();  // what trailing does

struct Shape {
  int member();
};
extern void (*pointer)(int);

int bare(int n);

// A definition, and a template.
inline int defined() { return 0; }
template <class T>
T templated(T t);

}  // namespace probe
