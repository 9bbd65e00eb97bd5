#pragma once
// Demo friends of demo1 for trying the contacts tab (password "demo-pass-1" for all):
//  - friends: 张伟 (zhangwei), 李娜 (lina), 王芳 (wangfang), 陈静 (chenjing), 刘洋 (liuyang),
//    曾小贤 (zengxiaoxian, named "贤哥" by demo1), 李雷 (lilei), Alice (alice), bob (bob),
//    Li Lei (li_lei), 123abc (abc123), Émile (emile), 😀开心果 (happy);
//  - pending requests to demo1: 韩梅梅 (hanmeimei, "我是韩梅梅，加个好友吧") and 赵磊 (zhaolei, no text);
//  - users who are no friend of demo1, to find: 孙丽 (sunli), Kevin Wu (kevin).
// Seeded with --seed-demo-friends (demo1 keeps only demo2 otherwise); seeding twice changes nothing.

#include "devserver/Store.h"

namespace devserver {

// Needs demo1 (Store::seedDemo); false on a storage failure.
bool seedDemoFriends(Store& store);

}  // namespace devserver
