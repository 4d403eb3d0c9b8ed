side 203 scene 13 about "외전: 석진의 밤샘 근무. 아무도 몰랐던 일주일." price 5 unlock normal-ending 303

@music MYSTERY
@bg CORRIDOR
@effect fade-in
사건 일주일 전, 새벽 4시. 월평FM 지하 자료실.
@voice VO_SS_13_02
석진 (10, stand): 이상하네. 2004년 송신탑 일지 상자가 통째로 비었어.
@effect highlight
자료실 출입 기록에는 같은 이름이 반복되어 있었다. 강대호, 강대호, 강대호.
석진 (13, stand): 국장님이 20년 전 일지를 왜…….
@sound footsteps
@effect dark
복도 끝에서 발소리가 다가왔다. 석진은 서둘러 불을 껐다.
대호 (7, stand): 거기 누구 있나?
석진 (17, stand): (……들키면 끝이다.)
발소리는 문 앞에서 한참을 머물다 멀어졌다.
석진 (14, stand): 확인해야겠어. 국장이 이 상자들을 어디로 옮기는지.
@effect fade-out
그렇게 석진의 밤샘 근무가 시작되었다. 아무에게도 말하지 못한 채로.
